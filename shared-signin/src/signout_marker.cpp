#include <shared_signin/signout_marker.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <span>

#include <kavel/fd_io.h>
#include <kavel/unique_fd.h>

#include "text.h"

namespace kavel::signin {
namespace {

// A name for the next value's own file, beside the marker. The random part
// keeps writers (and a planted file) from meeting on one name.
std::string spare_name() {
    std::uint64_t salt = 0;
    if (::getrandom(&salt, sizeof salt, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof salt))
        salt = (static_cast<std::uint64_t>(::getpid()) << 32) ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[64];
    std::snprintf(name, sizeof name, ".%s.%016llx", kSignoutMarkerName, static_cast<unsigned long long>(salt));
    return name;
}

// Creates a fresh file in `dir_fd`, never through an existing name or link.
UniqueFd create_spare(int dir_fd, std::string& name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = spare_name();
        UniqueFd fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd || errno != EEXIST) return fd;
    }
    return UniqueFd();
}

}  // namespace

std::optional<std::int64_t> parse_signed_out_at(std::string_view text) {
    text = detail::trim_white_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse with the sign so that the smallest value fits.
    std::string digits = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::int64_t read_signed_out_at(const std::string& dir) {
    const std::string path = dir + "/" + kSignoutMarkerName;
    // Read on the main thread and by the watch, so nothing here may block or
    // throw: a FIFO opens without waiting for a writer, a symlink is not
    // followed, and only a regular file is read at all.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    auto text = kavel::read_all(fd.get());
    if (!text || !detail::is_valid_utf8(*text)) return 0;
    return parse_signed_out_at(*text).value_or(0);
}

std::int64_t next_signed_out_at(std::int64_t previous, std::int64_t now) {
    std::int64_t successor = previous == std::numeric_limits<std::int64_t>::max() ? previous : previous + 1;
    return successor > now ? successor : now;
}

bool write_signed_out_at(const std::string& dir, std::int64_t value) {
    // The value is written whole into a file of its own, which then takes
    // the marker's name: readers see the old value or the new one, never a
    // half-written one, and whatever stood under that name (a symlink to
    // another file of ours, say) is replaced, not written through.
    UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_fd) return false;
    std::string spare;
    UniqueFd fd = create_spare(dir_fd.get(), spare);
    if (!fd) return false;
    const std::string text = std::to_string(value) + "\n";
    bool written = kavel::write_all(fd.get(), std::as_bytes(std::span(text))).ok();
    fd.reset();
    if (written && ::renameat(dir_fd.get(), spare.c_str(), dir_fd.get(), kSignoutMarkerName) == 0) return true;
    ::unlinkat(dir_fd.get(), spare.c_str(), 0);
    return false;
}

}  // namespace kavel::signin

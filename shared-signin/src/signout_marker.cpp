#include <shared_signin/signout_marker.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>

#include <kavel/fd_io.h>
#include <kavel/text.h>
#include <kavel/unique_fd.h>

#include "file_age.h"
#include "own_dir.h"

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

// A name that spare_name() makes: "." + the marker's name + "." + 16 hex digits.
bool is_spare_name(std::string_view name) {
    const std::string prefix = std::string(".") + kSignoutMarkerName + ".";
    if (name.size() != prefix.size() + 16 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

struct CloseDir {
    void operator()(DIR* stream) const noexcept { ::closedir(stream); }
};
using DirStream = std::unique_ptr<DIR, CloseDir>;

// The spares of writers killed between creating and renaming one. A live
// writer holds "device.lock" across both steps, a moment: a minute-old spare
// has no writer left.
void remove_old_spares(int dir_fd) {
    UniqueFd listing(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return;
    DirStream stream(::fdopendir(listing.get()));
    if (!stream) return;
    (void)listing.release();  // the stream owns it now
    while (const dirent* entry = ::readdir(stream.get())) {
        struct stat st {};
        if (is_spare_name(entry->d_name) && ::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && detail::modified_longer_ago_than(st, kSpareMarkerAge))
            (void)::unlinkat(dir_fd, entry->d_name, 0);
    }
}

}  // namespace

std::optional<std::int64_t> parse_signed_out_at(std::string_view text) {
    text = kavel::trim_white_space(text);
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
    auto dir_fd = detail::open_signin_dir(dir, detail::DirAccess::read);
    if (!dir_fd) return 0;
    // Read on the main thread and by the watch, so nothing here may block,
    // throw or grow: a FIFO opens without waiting for a writer, a symlink is
    // not followed, only a regular file is read at all, and never more than
    // a marker holds.
    UniqueFd fd(::openat(dir_fd->get(), kSignoutMarkerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxMarkerBytes))
        return 0;
    // One byte more than a marker holds tells a file that grew meanwhile.
    std::array<char, kMaxMarkerBytes + 1> buffer{};
    auto count = kavel::read_full(fd.get(), std::as_writable_bytes(std::span(buffer)));
    if (!count || *count > kMaxMarkerBytes) return 0;
    std::string_view text(buffer.data(), *count);
    if (!kavel::is_valid_utf8(text)) return 0;
    return parse_signed_out_at(text).value_or(0);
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
    auto opened = detail::open_signin_dir(dir, detail::DirAccess::write);
    if (!opened) return false;
    const int dir_fd = opened->get();
    remove_old_spares(dir_fd);
    std::string spare;
    UniqueFd fd = create_spare(dir_fd, spare);
    if (!fd) return false;
    const std::string text = std::to_string(value) + "\n";
    bool written = kavel::write_all(fd.get(), std::as_bytes(std::span(text))).ok();
    fd.reset();
    if (written && ::renameat(dir_fd, spare.c_str(), dir_fd, kSignoutMarkerName) == 0) return true;
    ::unlinkat(dir_fd, spare.c_str(), 0);
    return false;
}

}  // namespace kavel::signin

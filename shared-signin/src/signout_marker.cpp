#include "shared_signin/signout_marker.h"

#include <fcntl.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

#include "fd.h"
#include "text.h"

namespace kavel::signin {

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
    std::ifstream in(dir + "/" + kSignoutMarkerName, std::ios::binary);
    if (!in) return 0;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !detail::is_valid_utf8(text)) return 0;
    return parse_signed_out_at(text).value_or(0);
}

std::int64_t next_signed_out_at(std::int64_t previous, std::int64_t now) {
    std::int64_t successor =
        previous == std::numeric_limits<std::int64_t>::max() ? previous : previous + 1;
    return successor > now ? successor : now;
}

bool write_signed_out_at(const std::string& dir, std::int64_t value) {
    const std::string path = dir + "/" + kSignoutMarkerName;
    detail::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) return false;
    std::string text = std::to_string(value) + "\n";
    return detail::write_all(fd.get(), text.data(), text.size());
}

}  // namespace kavel::signin

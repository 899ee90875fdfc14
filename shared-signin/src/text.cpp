#include "text.h"

#include <cstdint>
#include <optional>

namespace kavel::signin::detail {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

struct Decoded {
    char32_t code;
    std::size_t length;
};

// Decodes the well-formed UTF-8 sequence at `at`, if there is one.
std::optional<Decoded> decode_at(std::string_view s, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(at);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t length;
    char32_t code;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else
        return std::nullopt;
    if (at + length > s.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return Decoded{code, length};
}

// Start of the last UTF-8 sequence ending at `end`, if it decodes cleanly.
std::optional<Decoded> decode_before(std::string_view s, std::size_t end) {
    for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
        auto d = decode_at(s, end - length);
        if (d && d->length == length) return d;
    }
    return std::nullopt;
}

}  // namespace

}  // namespace kavel::signin::detail

namespace kavel::signin {

std::string_view trim_white_space(std::string_view text) {
    using detail::decode_at;
    using detail::decode_before;
    using detail::is_white_space;
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto d = decode_at(text, begin);
        if (!d || !is_white_space(d->code)) break;
        begin += d->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        auto d = decode_before(text, end);
        if (!d || !is_white_space(d->code)) break;
        end -= d->length;
    }
    return text.substr(begin, end - begin);
}

}  // namespace kavel::signin

namespace kavel::signin::detail {

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto d = decode_at(text, i);
        if (!d) return false;
        i += d->length;
    }
    return true;
}

}  // namespace kavel::signin::detail

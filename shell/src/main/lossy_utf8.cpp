#include "main/lossy_utf8.h"

namespace kavel::shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid sequence at `at`, or of the maximal invalid
// prefix to replace (at least 1), with `valid` telling which.
std::size_t sequence_at(std::string_view s, std::size_t at, bool& valid) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    unsigned char lead = byte(0);
    valid = true;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        valid = false;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        bool fits = at + i < s.size() && (i == 1 ? byte(i) >= low && byte(i) <= high : is_continuation(byte(i)));
        if (!fits) {
            valid = false;
            return i;
        }
    }
    return length;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        bool valid = false;
        std::size_t length = sequence_at(bytes, at, valid);
        if (valid)
            text.append(bytes.substr(at, length));
        else
            text.append(kReplacement);
        at += length;
    }
    return text;
}

}  // namespace kavel::shell

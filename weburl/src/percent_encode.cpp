/*
 * Rewrites text to and from its "%XX" form, each direction in a single pass over the input.
 */
#include "percent_encode.h"

namespace weburl::detail {
namespace {

constexpr char hex_upper[] = "0123456789ABCDEF";

}  // namespace

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        if (!needs_encoding(set, text[i])) continue;
        // Unsigned first: where char is signed, a byte such as 0xC3 would shift to a negative
        // index into the digits.
        const auto c = static_cast<unsigned char>(text[i]);
        out.append(text.data() + run, i - run);
        const char escaped[3] = {'%', hex_upper[c >> 4], hex_upper[c & 0xF]};
        out.append(escaped, 3);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
            is_ascii_hex_digit(text[i + 2])) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            // Steps over both digits. Decoded bytes are not read again, so "%2541" becomes "%41",
            // not "A".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace weburl::detail

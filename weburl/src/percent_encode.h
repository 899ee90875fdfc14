// Percent-encoding and -decoding of URL components.
#pragma once

#include <string>
#include <string_view>

namespace weburl::detail {

// The encode sets of the URL Standard, each a superset of the one before it
// except fragment (which differs from query in '#' and '`').
enum class EncodeSet : unsigned char {
    c0_control = 1 << 0,     // opaque paths and opaque hosts
    fragment = 1 << 1,
    query = 1 << 2,          // queries of non-special schemes
    special_query = 1 << 3,  // queries of special schemes
    path = 1 << 4,
    userinfo = 1 << 5,
};

bool needs_encoding(EncodeSet set, unsigned char c);

// Appends `text` to `out`, every byte of `set` written as "%XX". Bytes of
// 0x80 and above are always encoded, so a UTF-8 text comes out as its
// UTF-8 percent-encoding.
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

// "%XX" sequences turned into bytes; a '%' not followed by two hex digits stays.
std::string percent_decode(std::string_view text);

inline bool is_ascii_alpha(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char c) {
    return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline int hex_value(char c) { return is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; }

}  // namespace weburl::detail

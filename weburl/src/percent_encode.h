// Percent-encoding and -decoding of URL components.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace weburl::detail {

// The encode sets of the URL Standard, each a superset of the one before it
// except fragment (which differs from query in '#' and '`').
enum class EncodeSet : unsigned char {
    c0_control = 1 << 0,  // opaque paths and opaque hosts
    fragment = 1 << 1,
    query = 1 << 2,          // queries of non-special schemes
    special_query = 1 << 3,  // queries of special schemes
    path = 1 << 4,
    userinfo = 1 << 5,
};

namespace encode_table {

constexpr unsigned char bit(EncodeSet s) { return static_cast<unsigned char>(s); }

// One byte of flags per input byte: which encode sets contain it.
constexpr std::array<unsigned char, 256> make() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool c0 = c < 0x20 || c > 0x7E;
        const bool fragment = c0 || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        const bool query = c0 || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        const bool special_query = query || c == '\'';
        const bool path = query || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
        const bool userinfo =
            path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
        t[size_t(c)] = static_cast<unsigned char>(
            (c0 ? bit(EncodeSet::c0_control) : 0) | (fragment ? bit(EncodeSet::fragment) : 0) |
            (query ? bit(EncodeSet::query) : 0) | (special_query ? bit(EncodeSet::special_query) : 0) |
            (path ? bit(EncodeSet::path) : 0) | (userinfo ? bit(EncodeSet::userinfo) : 0));
    }
    return t;
}

inline constexpr std::array<unsigned char, 256> flags = make();

}  // namespace encode_table

inline bool needs_encoding(EncodeSet set, char c) {
    return (encode_table::flags[static_cast<unsigned char>(c)] & encode_table::bit(set)) != 0;
}

// Appends `text` to `out`, every byte of `set` written as "%XX". Bytes of
// 0x80 and above are always encoded, so a UTF-8 text comes out as its
// UTF-8 percent-encoding.
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

// "%XX" sequences turned into bytes; a '%' not followed by two hex digits stays.
std::string percent_decode(std::string_view text);

inline bool is_ascii_alpha(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char c) { return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
inline int hex_value(char c) { return is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; }

}  // namespace weburl::detail

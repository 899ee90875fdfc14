#include "percent_encode.h"

#include <array>

namespace weburl::detail {
namespace {

constexpr unsigned char bit(EncodeSet s) { return static_cast<unsigned char>(s); }

// One byte of flags per input byte: which encode sets contain it.
constexpr std::array<unsigned char, 256> make_table() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char f = 0;
        if (c < 0x20 || c > 0x7E) f |= bit(EncodeSet::c0_control);
        bool fragment = (f != 0) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        bool query = (f != 0) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        bool special_query = query || c == '\'';
        bool path = query || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
        bool userinfo = path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                        (c >= '[' && c <= '^') || c == '|';
        if (fragment) f |= bit(EncodeSet::fragment);
        if (query) f |= bit(EncodeSet::query);
        if (special_query) f |= bit(EncodeSet::special_query);
        if (path) f |= bit(EncodeSet::path);
        if (userinfo) f |= bit(EncodeSet::userinfo);
        t[c] = f;
    }
    return t;
}

constexpr std::array<unsigned char, 256> table = make_table();
constexpr char hex_upper[] = "0123456789ABCDEF";

}  // namespace

bool needs_encoding(EncodeSet set, unsigned char c) { return (table[c] & bit(set)) != 0; }

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
    const unsigned char mask = bit(set);
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((table[c] & mask) == 0) continue;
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
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace weburl::detail

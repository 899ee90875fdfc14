// Byte rules the sign-in's readers share; the UTF-8 and White_Space rules are
// common to every piece (<kavel/text.h>).
#pragma once

#include <string_view>

namespace kavel::signin::detail {

// The JSON parser skips a leading byte-order mark, which JSON does not allow,
// and takes a NUL for the end of the text, which would let anything after it
// through unread: a text with either is refused before it is parsed.
inline bool has_bom_or_nul(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos;
}

inline bool is_ascii_alnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace kavel::signin::detail

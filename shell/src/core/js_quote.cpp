#include "core/js_quote.h"

#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kavel::shell {
namespace {

// Characters that could end the literal, hide in the text or change how it
// renders are written as escapes; every other character stands as it is.
bool needs_escape(UChar32 c) {
    // In ASCII only the controls are any of these: the text of an address
    // (nearly always ASCII) is quoted without ICU's property tables.
    if (c < 0x80) return c < 0x20 || c == 0x7f;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_FORMAT_CHAR:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_SURROGATE: return true;
        default: return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
    }
}

void append_code_point_escape(std::string& out, UChar32 c) {
    char buffer[16];
    int n = std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
    out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string quote_js_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case 0:
                // "\0" before a digit would read as an octal escape.
                if (i < length && bytes[i] >= '0' && bytes[i] <= '9')
                    out += "\\u{0}";
                else
                    out += "\\0";
                continue;
            default: break;
        }
        if (c < 0) {
            // A byte sequence that is not UTF-8 has no code point of its own;
            // the literal stays valid with the replacement character.
            append_code_point_escape(out, 0xFFFD);
        } else if (needs_escape(c)) {
            append_code_point_escape(out, c);
        } else {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace kavel::shell

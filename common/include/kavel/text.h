// Texts as UTF-8: the one decoder behind every rule that reads code points,
// the lossy conversion that makes any bytes fit for a JSON answer, and
// Unicode White_Space trimming (a fixed set of 25 code points, so no ICU).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavel {

// One step of a walk through a text: a well-formed UTF-8 sequence and its
// code point, or one ill-formed sequence, which has none. An ill-formed one
// is as long as Unicode's "maximal subpart" (the bytes that one U+FFFD
// replaces): a stray byte alone, a cut-off sequence whole.
struct Utf8Sequence {
    std::size_t length = 1;              // at least 1
    std::optional<char32_t> code_point;  // none when ill-formed
};

// The sequence that starts at `text[at]`; `at` < text.size().
Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at);

// Strict: every byte belongs to a well-formed sequence (no overlong form,
// no surrogate, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text with each ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// Drops every White_Space character from both ends; bytes that are not
// well-formed UTF-8 are no white space and stay as they are.
std::string_view trim_white_space(std::string_view text);

}  // namespace kavel

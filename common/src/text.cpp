/*
 * Decodes UTF-8 one sequence at a time; validation, lossy conversion and trimming all walk a text
 * through that one decoder. Each walk advances by the length it reports, which is at least 1 even
 * for ill-formed bytes, so the loops end.
 */
#include <kavel/text.h>

namespace kavel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The sequence that ends at `end`, when it is well-formed.
std::optional<Utf8Sequence> well_formed_before(std::string_view text, std::size_t end) {
    // Tries starts 1 to 4 bytes back. The length must match too: before the end of "A" and a stray
    // 0x80, two bytes back decodes as "A" with length 1, which does not reach `end`.
    for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
        Utf8Sequence sequence = utf8_sequence_at(text, end - length);
        if (sequence.code_point && sequence.length == length) return sequence;
    }
    return std::nullopt;
}

}  // namespace

Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    // The well-formed byte sequences of Unicode's table 3-7: the range of
    // the second byte rules out overlong forms, surrogates and code points
    // above U+10FFFF.
    std::size_t length = 0;
    // Bounds for the second byte only, narrowed below for four lead bytes; later bytes need just
    // be continuations.
    unsigned char low = 0x80, high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, std::nullopt};
    }
    for (std::size_t i = 1; i < length; ++i) {
        bool fits = at + i < text.size() && (i == 1 ? byte(i) >= low && byte(i) <= high : is_continuation(byte(i)));
        // The misfit byte is left for the next step: E2 82 41 gives an ill-formed length of 2,
        // then "A". ED A0 80 stops at 1, so it becomes three ill-formed sequences.
        if (!fits) return {i, std::nullopt};
        // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return {length, code};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        Utf8Sequence sequence = utf8_sequence_at(text, at);
        if (!sequence.code_point) return false;
        at += sequence.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        Utf8Sequence sequence = utf8_sequence_at(bytes, at);
        if (sequence.code_point)
            text.append(bytes.substr(at, sequence.length));
        else
            text.append(kReplacement);
        at += sequence.length;
    }
    return text;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        Utf8Sequence sequence = utf8_sequence_at(text, begin);
        if (!sequence.code_point || !is_white_space(*sequence.code_point)) break;
        begin += sequence.length;
    }
    std::size_t end = text.size();
    // Stopping at `begin` keeps the substring's length from wrapping; a text of white space alone
    // gives an empty view.
    while (end > begin) {
        auto sequence = well_formed_before(text, end);
        if (!sequence || !is_white_space(*sequence->code_point)) break;
        end -= sequence->length;
    }
    return text.substr(begin, end - begin);
}

}  // namespace kavel

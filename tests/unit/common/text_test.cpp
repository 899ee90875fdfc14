#include <kavel/text.h>

#include <string>

#include <gtest/gtest.h>

namespace kavel {
namespace {

// clang-format off
TEST(Utf8, StrictTakesOnlyWellFormedSequences) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\u0641\u0627 \u3000 \U0001F600", true},
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},  // every boundary
        {"\xC0\x80", false},          // overlong NUL
        {"\xE0\x9F\xBF", false},      // overlong three bytes
        {"\xF0\x8F\xBF\xBF", false},  // overlong four bytes
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"a\x80" "b", false},         // a stray continuation byte
        {"\xE2\x82", false},          // cut off at the end
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(Utf8, LossyReplacesEachIllFormedSequenceOnce) {
    EXPECT_EQ(lossy_utf8("/tmp/kavel-update/a.deb"), "/tmp/kavel-update/a.deb");
    EXPECT_EQ(lossy_utf8("\u0641/x"), "\u0641/x");
    EXPECT_EQ(lossy_utf8("a\xff" "b"), "a\uFFFD" "b");
    EXPECT_EQ(lossy_utf8("\xe2\x82" "x"), "\uFFFD" "x");         // truncated sequence: one replacement
    EXPECT_EQ(lossy_utf8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate is no character
    EXPECT_EQ(lossy_utf8("\xf0\x9f\x98"), "\uFFFD");
}

TEST(Utf8, SequencesStepThroughAnyBytes) {
    std::string text = "a\xD9\x81\xE2\x82" "b\xF0\x9F\x98\x80\x80";
    std::vector<std::pair<std::size_t, std::optional<char32_t>>> steps;
    for (std::size_t at = 0; at < text.size();) {
        Utf8Sequence sequence = utf8_sequence_at(text, at);
        steps.emplace_back(sequence.length, sequence.code_point);
        at += sequence.length;
    }
    const std::vector<std::pair<std::size_t, std::optional<char32_t>>> expected = {
        {1, U'a'}, {2, U'\u0641'}, {2, std::nullopt}, {1, U'b'}, {4, U'\U0001F600'}, {1, std::nullopt}};
    EXPECT_EQ(steps, expected);
}

TEST(WhiteSpace, TrimDropsUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {" 0 ", "0"},
        {"\xC2\xA0" "0" "\xE3\x80\x80", "0"},            // no-break space, ideographic space
        {"\xE2\x80\xA8" "a b" "\xC2\x85", "a b"},       // line separator, NEL; the inner blank stays
        {"\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F" "x", "x"},
        {"\xE2\x80\x8B" "0", "\xE2\x80\x8B" "0"},        // zero-width space is no White_Space
        {" 0\xFF ", "0\xFF"},                             // a byte that is not UTF-8 stays
        {"\xFF \xFF", "\xFF \xFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}
// clang-format on

}  // namespace
}  // namespace kavel

/*
 * Checks which locale names count as Persian, ignoring case, surrounding blanks and anything after
 * the language code.
 */
#include <shared_signin/persian_locale.h>

#include <gtest/gtest.h>

namespace kavel::signin {
namespace {

TEST(PersianLocale, Table) {
    // clang-format off
    const char* persian[] = {"fa", "FA", "fa_IR", "fa_IR.UTF-8", "fa-IR", "fa@latin", "fa.UTF-8",
                             "fas", "per", "pes", "prs", "PRS_AF", "  fa_IR  ", "fa\n", "\u00A0fa"};
    // The language code must match as a whole: "far" fails although it begins with "fa", and a
    // colon does not end the code.
    const char* other[] = {"en_US.UTF-8", "far", "farsi", "f", "", "   ", "_fa", "-fa", ".fa", "@fa",
                           "fa:en", "f\xC3\xA1", "C", "POSIX"};
    // clang-format on
    for (const char* text : persian) EXPECT_TRUE(is_persian_locale(text)) << text;
    for (const char* text : other) EXPECT_FALSE(is_persian_locale(text)) << text;
}

}  // namespace
}  // namespace kavel::signin

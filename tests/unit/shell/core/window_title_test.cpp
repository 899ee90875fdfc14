#include <cstdlib>

#include <gtest/gtest.h>

#include "core/window_title.h"

namespace kavel::shell {
namespace {

using V = std::optional<std::string>;

TEST(WindowTitle, ChosenLikeTheMessageCatalogues) {
    const std::string fa(kPersianTitle), en(kEnglishTitle);
    struct Case {
        LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        std::string title;
    };
    const Case cases[] = {
        {{}, en},
        {{V(), V(), V(), "fa_IR.UTF-8"}, fa},
        {{V(), "en_US.UTF-8", V(), "fa_IR.UTF-8"}, en},
        {{V(), "   ", "fa_IR", V()}, fa},
        {{"en:fa", V(), V(), "fa_IR.UTF-8"}, en},
        {{"fa:en", V(), V(), "en_US.UTF-8"}, fa},
        {{" : fa", V(), V(), "en_US.UTF-8"}, fa},
        {{":::", V(), V(), "fa_IR"}, fa},
        {{"fa", V(), V(), "C"}, en},
        {{"fa", V(), V(), "C.UTF-8"}, en},
        {{"fa", V(), V(), "POSIX"}, en},
        {{"fa", V(), V(), "posix"}, fa},
        {{"fa", V(), V(), "Cx"}, fa},
        {{"fa", V(), V(), V()}, en},
        {{V(), V(), V(), " fa_IR.UTF-8 "}, fa},
        // clang-format off
        {{V(), V(), V(), "\xC2\xA0" "fa\xE3\x80\x80"}, fa},
        // clang-format on
    };
    for (const Case& c : cases) {
        const auto& v = c.variables;
        EXPECT_EQ(window_title_for_locale(v), c.title)
            << v.language.value_or("-") << " | " << v.lc_all.value_or("-") << " | " << v.lc_messages.value_or("-")
            << " | " << v.lang.value_or("-");
    }
}

TEST(WindowTitle, AValueThatIsNotUtf8CountsAsUnset) {
    setenv("LC_ALL", "\xFF\xFE", 1);
    setenv("LANG", "fa_IR", 1);
    unsetenv("LANGUAGE");
    unsetenv("LC_MESSAGES");
    LocaleVariables read = read_locale_variables();
    EXPECT_FALSE(read.lc_all);
    EXPECT_EQ(read.lang, "fa_IR");
    EXPECT_EQ(window_title_for_locale(), kPersianTitle);
    unsetenv("LC_ALL");
    unsetenv("LANG");
}

}  // namespace
}  // namespace kavel::shell

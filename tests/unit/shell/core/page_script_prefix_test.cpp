#include <gtest/gtest.h>

#include "core/page_script_prefix.h"

namespace kavel::shell {
namespace {

using V = std::optional<std::string>;

TEST(BootLanguage, FirstVariableWithATwoLetterLanguage) {
    struct Case {
        LocaleVariables variables;  // LANGUAGE (unused), LC_ALL, LC_MESSAGES, LANG
        std::string language;
    };
    const Case cases[] = {
        {{V(), V(), V(), "fa_IR.UTF-8"}, "fa"},
        {{V(), "C.UTF-8", V(), "de_DE.UTF-8"}, "de"},
        {{V(), "POSIX", "EN", V()}, "en"},
        {{V(), V(), V(), " en_US"}, ""},
        {{V(), V(), V(), "zh-Hant"}, "zh"},
        {{V(), V(), V(), "fil_PH"}, ""},
        {{V(), V(), V(), "sr@latin"}, "sr"},
        {{V(), "", V(), "pt"}, "pt"},
        {{"fa", V(), V(), V()}, ""},
        {{}, ""},
        // Bytes of the lower-cased text count, not letters, under the full
        // case mapping.
        {{V(), V(), V(), "\xC3\x89"}, "\xC3\xA9"},    // "É" -> "é": one letter, two bytes
        {{V(), "\xC4\xB0", V(), "it_IT"}, "it"},      // "İ" -> "i̇", three bytes
        {{V(), V(), V(), "\342\204\252a_XX"}, "ka"},  // the Kelvin sign (in octal) -> "k"
    };
    for (const Case& c : cases)
        EXPECT_EQ(boot_language(c.variables), c.language)
            << c.variables.lc_all.value_or("-") << " | " << c.variables.lc_messages.value_or("-") << " | "
            << c.variables.lang.value_or("-");
}

TEST(MainWindowInitScript, GlobalsFirstThenThePageScript) {
    EXPECT_EQ(main_window_init_script("https://app.kavel.localhost/a\"b\\c", "fa", "PAGE();"),
              "window.__KV_PANEL_URL=\"https://app.kavel.localhost/a\\\"b\\\\c\";\n"
              "window.__KV_BOOT_LANG=\"fa\";\n"
              "PAGE();");
    EXPECT_EQ(main_window_init_script("x", "", ""), "window.__KV_PANEL_URL=\"x\";\nwindow.__KV_BOOT_LANG=\"\";\n");
}

}  // namespace
}  // namespace kavel::shell

// The locale variables of the environment that choose the window title and
// the page's boot language.
#pragma once

#include <optional>
#include <string>

namespace kavel::shell {

// Each variable's value; absent when unset or not valid UTF-8.
struct LocaleVariables {
    std::optional<std::string> language;     // "LANGUAGE"
    std::optional<std::string> lc_all;       // "LC_ALL"
    std::optional<std::string> lc_messages;  // "LC_MESSAGES"
    std::optional<std::string> lang;         // "LANG"
};

LocaleVariables read_locale_variables();

}  // namespace kavel::shell

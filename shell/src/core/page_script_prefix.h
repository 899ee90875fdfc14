// The globals the main window's page script starts with: the panel address
// and the boot language, ahead of the desktop page script itself.
#pragma once

#include <string>
#include <string_view>

#include "core/locale_variables.h"

namespace kavel::shell {

// The language part of the first of LC_ALL, LC_MESSAGES and LANG that has a
// two-letter one, lower-cased; empty when none has.
std::string boot_language(const LocaleVariables& variables);

// "window.__KV_PANEL_URL=...;\nwindow.__KV_BOOT_LANG=...;\n" + `page_script`.
std::string main_window_init_script(std::string_view panel_address, std::string_view language,
                                    std::string_view page_script);

}  // namespace kavel::shell

// The page script that every window injects into its top frame, before the
// page's own scripts: the desktop bridge followed by the launcher guard.
#pragma once

#include <string_view>

namespace kavel::page_script {

// The script text, embedded at build time with the platform's domain of this
// build variant (kavel_page_script_product or kavel_page_script_testhosts).
std::string_view desktop_init_script();

}  // namespace kavel::page_script

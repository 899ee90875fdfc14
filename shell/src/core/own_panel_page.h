// Whether the calling window is the main window on the panel's own page.
#pragma once

#include <veneer/window.h>

namespace kavel::shell {

// Label "main" and a page (the document shown, not an address still being
// loaded) that is https on the panel host.
bool is_own_panel_page(const veneer::Window& window);

}  // namespace kavel::shell

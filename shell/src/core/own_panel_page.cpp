/*
 * Tests the window's label first, then its current page address; a missing page or one that does
 * not parse gives false.
 */
#include "core/own_panel_page.h"

#include <weburl/url.h>

#include "core/addresses.h"

namespace kavel::shell {

bool is_own_panel_page(const veneer::Window& window) {
    if (window.label() != "main") return false;
    auto current = window.page_address();
    if (!current) return false;
    auto parsed = weburl::parse(*current);
    return parsed && is_https_on_panel_host(*parsed);
}

}  // namespace kavel::shell

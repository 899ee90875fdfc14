#include "main/own_page.h"

#include <weburl/url.h>

#include "main/addresses.h"

namespace kavel::shell {

bool is_own_panel_page(const veneer::Window& window) {
    if (window.label() != "main") return false;
    auto builtin = weburl::parse(builtin_panel_address());
    if (!builtin) return false;
    auto current = window.page_address();
    if (!current) return false;
    auto parsed = weburl::parse(*current);
    if (!parsed || parsed->scheme() != "https") return false;
    return parsed->host_text() == builtin->host_text();
}

}  // namespace kavel::shell

/*
 * Turns address text from a page into a parsed URL, or into the calling command's own refusal.
 */
#include "windows/panel_address_argument.h"

#include "core/addresses.h"

namespace kavel::shell {

kavel::Result<weburl::Url> panel_address_argument(std::string_view url, const PanelAddressRefusals& refusals) {
    if (!builtin_panel_url()) return kavel::fail(refusals.no_panel_address);
    auto address = weburl::parse(url);
    if (!address) return kavel::fail(refusals.bad_address);
    // Tests the parsed URL, so the parser's reading decides the host.
    if (!is_https_on_panel_host(*address)) return kavel::fail(refusals.foreign_host);
    return std::move(address).value();
}

}  // namespace kavel::shell

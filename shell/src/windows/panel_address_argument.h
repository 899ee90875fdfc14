// The address a page asks a new window or process to open: an https address
// on the panel host, as the URL parser reads it. Both commands that open one
// check it here, each with its own wording of the refusals.
#pragma once

#include <string_view>

#include <kavel/result.h>
#include <weburl/url.h>

namespace kavel::shell {

// A command's texts for the three refusals.
struct PanelAddressRefusals {
    const char* no_panel_address;  // the built-in address does not parse
    const char* bad_address;       // `url` does not parse
    const char* foreign_host;      // not https on the panel host
};

// `url` parsed, when it is https on the panel host; checked in the order of
// the refusals above.
kavel::Result<weburl::Url> panel_address_argument(std::string_view url, const PanelAddressRefusals& refusals);

}  // namespace kavel::shell

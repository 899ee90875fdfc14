// The two addresses the whole shell compares with or loads, and the one
// same-host rule that every check against the panel host goes through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <weburl/url.h>

namespace kavel::shell {

// The panel's page on the platform's web host, a constant of the build.
const std::string& builtin_panel_address();

// builtin_panel_address as the URL parser reads it, parsed once; none when it
// does not parse.
const std::optional<weburl::Url>& builtin_panel_url();

// The address the main window starts on: the first argument when it is an
// https address on the panel host, else the built-in address. Fixed once by
// main before the loop starts (`choose_start_address`).
const std::string& start_address();

// Fixes start_address from the first real argument (none: nullptr).
void choose_start_address(const char* first_argument);

// The panel host: the host of builtin_panel_address as the URL parser
// reports it (lower case, no port); empty when the built-in address does not
// parse.
const std::string& panel_host();

// The host-only rule: `address` has a host and it is `host` byte for byte.
// Scheme, port, user information, path, query and fragment are not compared,
// and an empty `host` (nothing known to compare with) matches nothing.
bool is_on_host(const weburl::Url& address, std::string_view host);

// is_on_host with the panel host.
bool is_on_panel_host(const weburl::Url& address);

// The panel host over https only: the rule of every check that lets a page or
// an argument act as the panel (start address, own page, new windows and
// processes).
bool is_https_on_panel_host(const weburl::Url& address);

}  // namespace kavel::shell

// The two addresses the whole shell compares with or loads.
#pragma once

#include <string>
#include <string_view>

namespace kavel::shell {

// The panel's page on the platform's web host, a constant of the build.
const std::string& builtin_panel_address();

// The address the main window starts on: the first argument when it is an
// https address on the panel host, else the built-in address. Fixed once by
// main before the loop starts (`choose_start_address`).
const std::string& start_address();

// Fixes start_address from the first real argument (none: nullptr).
void choose_start_address(const char* first_argument);

// The panel host: the host of builtin_panel_address as the URL parser
// reports it; every same-host test compares with it byte for byte.
const std::string& panel_host();

}  // namespace kavel::shell

// The framework's own scripts, embedded at build time.
#pragma once

#include <string_view>

namespace veneer::detail {

// window.__VENEER__ for the page world, as embedded: its keys are placeholders.
std::string_view api_script();
// The same with this process's keys in place.
std::string_view keyed_api_script();
// The key every command message starts with; random for each process.
std::string_view ipc_key();
// The key native code hands events to api.js with; random for each process.
std::string_view event_key();

inline constexpr const char* kHandlerName = "veneer";

}  // namespace veneer::detail

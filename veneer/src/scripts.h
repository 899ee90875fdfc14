// The framework's own scripts, embedded at build time.
#pragma once

#include <string_view>

namespace veneer::detail {

// window.__VENEER__ for the page world, as embedded: its IPC key is a placeholder.
std::string_view api_script();
// The same with this process's IPC key in place.
std::string_view keyed_api_script();
// The key every command message starts with; random for each process.
std::string_view ipc_key();
// The framework's own world, through which events reach the page.
std::string_view world_script();

inline constexpr const char* kWorldName = "veneer";
inline constexpr const char* kHandlerName = "veneer";

}  // namespace veneer::detail

// The framework's own scripts, embedded at build time.
#pragma once

#include <string_view>

namespace veneer::detail {

// window.__VENEER__ for the page world.
std::string_view api_script();
// The bridge in the framework's own world, which alone sees the native handler.
std::string_view world_script();

inline constexpr const char* kWorldName = "veneer";
inline constexpr const char* kHandlerName = "veneer";

}  // namespace veneer::detail

// Where a command call goes: the access check, then a core plugin or the
// application's handler.
#pragma once

#include <veneer/ipc.h>

namespace veneer::detail {

struct AppState;

// Answers `call` itself when it is refused or not found; otherwise the
// plugin or handler that took it answers.
void route_call(AppState& app, Invoke call, const CallOrigin& origin);

}  // namespace veneer::detail

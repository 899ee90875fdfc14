// Where a command call goes: the access check, then a core plugin or the
// application's handler.
#pragma once

#include <veneer/ipc.h>

namespace veneer::detail {

struct AppState;

// Answers `call` itself when the access check refused it (`admitted` holds
// the refusal) or nothing takes it; otherwise the plugin or handler that took
// it answers.
void route_call(AppState& app, Invoke call, kavel::Result<std::vector<const CommandGrant*>, std::string> admitted);

}  // namespace veneer::detail

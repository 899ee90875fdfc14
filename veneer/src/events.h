// Handing events to pages.
#pragma once

#include <string>

#include <veneer/json.h>

namespace veneer::detail {

struct AppState;

// To every page listening to `event` (only those of web view `target` when
// given), and to native listeners when `target` is null. From any thread.
void deliver_event(AppState& app, const std::string& event, const Json& payload, const std::string* target);

}  // namespace veneer::detail

// Handing events to pages.
#pragma once

#include <string>
#include <string_view>

#include <veneer/json.h>

namespace veneer::detail {

struct AppState;

// To every page listening to `event` (only those of web view `target` when
// given), and to native listeners when `target` is null. From any thread.
void deliver_event(AppState& app, const std::string& event, const Json& payload, const std::string* target);
// The same, with the payload's JSON text as pages get it, so that it can keep
// an order of members that `payload` (for native listeners) does not.
void deliver_event(AppState& app, const std::string& event, std::string_view payload_json, const Json& payload,
                   const std::string* target);

}  // namespace veneer::detail

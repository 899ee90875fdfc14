// The native end of a web view's command channel.
#pragma once

#include <memory>

#include <webkit2/webkit2.h>

namespace veneer::detail {

struct AppState;
struct WindowState;

// Registers the handler in the page's world of `manager` and routes
// every message of the web view in `window` to the application.
void connect_ipc_channel(WebKitUserContentManager* manager, const std::shared_ptr<WindowState>& window);

}  // namespace veneer::detail

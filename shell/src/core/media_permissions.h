// Real-time media in the main window's web view, and the permission policy:
// position and capture are granted to pages on the panel host, every other
// request is refused.
#pragma once

#include <string_view>

#include <kavel/result.h>
#include <veneer/window.h>

typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace kavel::shell {

// WebRTC, then media-stream capture, on.
void enable_webview_media(WebKitWebView* webview);

// Connects the policy to "permission-request" of the window's web view for
// the web view's lifetime. Each request is judged by the page that made it:
// the window's page address, not an address the window is still loading.
kavel::Status connect_permission_handler(const veneer::Window& window);

// The decision, for a request from a page at `page_address` ("" for none):
// the page is on the panel host (`is_on_panel_host`: the host alone, so
// plain http and other ports pass) and asks for the position or capture.
bool permission_allowed(std::string_view page_address, WebKitPermissionRequest* request);

}  // namespace kavel::shell

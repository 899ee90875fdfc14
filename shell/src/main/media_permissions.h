// Real-time media in the main window's web view, and the permission policy:
// position and capture are granted to pages on the expected host, every
// other request is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace kavel::shell {

// WebRTC, then media-stream capture, on.
void enable_webview_media(WebKitWebView* webview);

// The host of `address` as the URL parser reports it; none without one.
std::optional<std::string> expected_host_of(std::string_view address);

// Connects the policy to "permission-request" for the web view's lifetime.
void connect_permission_handler(WebKitWebView* webview, std::optional<std::string> expected_host);

// The decision, for a request arriving while the view shows `current_address`.
bool permission_allowed(const char* current_address, const std::optional<std::string>& expected_host,
                        WebKitPermissionRequest* request);

}  // namespace kavel::shell

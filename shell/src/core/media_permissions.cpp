#include "core/media_permissions.h"

#include <webkit2/webkit2.h>

#include <context/build_settings.h>
#include <weburl/url.h>

#include "core/addresses.h"

namespace kavel::shell {
namespace {

struct PermissionPolicy {
    veneer::Window window;
};

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    const auto* policy = static_cast<const PermissionPolicy*>(data);
    // On the main thread, where the window's page address is read at once.
    auto page = policy->window.page_address();
    if (page && permission_allowed(*page, request))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

void drop_permission_request_closure(gpointer data, GClosure*) { delete static_cast<PermissionPolicy*>(data); }

}  // namespace

void enable_webview_media(WebKitWebView* webview) {
    WebKitSettings* settings = webkit_web_view_get_settings(webview);
    if (!settings) return;
    webkit_settings_set_enable_webrtc(settings, TRUE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    // The test machines have no cameras; the test-hosts build gives WebKit
    // mock devices so that capture requests reach the policy at all.
    if (kavel::settings::mock_capture_devices()) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
}

kavel::Status connect_permission_handler(const veneer::Window& window) {
    return window.with_webview([window](WebKitWebView* webview) {
        // The web view's disposal drops the policy, and with it this handle.
        auto* policy = new PermissionPolicy{window};
        g_signal_connect_data(webview, "permission-request", G_CALLBACK(on_permission_request), policy,
                              drop_permission_request_closure, GConnectFlags(0));
    });
}

bool permission_allowed(std::string_view page_address, WebKitPermissionRequest* request) {
    auto current = weburl::parse(page_address);
    // Host only: the panel host over plain http or on another port passes.
    if (!current || !is_on_panel_host(*current)) return false;
    GType type = G_OBJECT_TYPE(request);
    return g_type_is_a(type, webkit_geolocation_permission_request_get_type()) ||
           g_type_is_a(type, webkit_user_media_permission_request_get_type());
}

}  // namespace kavel::shell

/*
 * Serves the application's assets to WebKit under the asset scheme. register_asset_scheme installs
 * on_request on the default web context, and WebKit then calls it for requests to that scheme.
 * Each request is finished once, either with the asset's bytes and type or with a not-found error.
 */
#include "asset_scheme.h"

#include <webkit2/webkit2.h>

#include <kavel/glib_ptr.h>
#include <veneer/assets.h>

#include "app_state.h"

namespace veneer::detail {

namespace {

using kavel::glib::ObjectPtr;

// Only the text after the last dot counts, so "app.min.js" is taken as "js". The comparison is
// case-sensitive: "PNG", like a name without a dot, gets the generic type.
std::string_view mime_type(std::string_view path) {
    auto dot = path.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? "" : path.substr(dot + 1);
    if (ext == "html" || ext == "htm") return "text/html";
    if (ext == "js" || ext == "mjs") return "text/javascript";
    if (ext == "css") return "text/css";
    if (ext == "json") return "application/json";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "wasm") return "application/wasm";
    return "application/octet-stream";
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* app = static_cast<AppState*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
    if (path.empty() || path == "/") path = "/index.html";
    // The slash belongs to the prefix, so a host that merely begins with the asset host's name
    // does not match.
    bool ours = std::string_view(uri).starts_with(std::string(kAssetOrigin) + "/");
    auto bytes = ours && app->context.assets ? app->context.assets->get(path) : std::nullopt;
    if (!bytes) {
        kavel::glib::ErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", path.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    // g_bytes_new copies the data, so WebKit can read the stream after bytes is gone.
    kavel::glib::BytesPtr body(g_bytes_new(bytes->data(), bytes->size()));
    ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    ObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), gint64(bytes->size())));
    std::string type(mime_type(path));
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(AppState& app) {
    WebKitWebContext* context = webkit_web_context_get_default();
    std::string scheme(kAssetScheme);
    // WebKit keeps the bare pointer to app, so the state must outlive any request.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace veneer::detail

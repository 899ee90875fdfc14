// The baseline: a bare WebKitGTK program with one window on the benchmark
// page, served from a custom scheme like veneer's assets, and a script
// message handler in the page world answered at once with null.
//
//   bench_webkit_bare --startup | --invoke CALLS
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bare_view.h"
#include "page.h"
#include "probe.h"

namespace {

constexpr const char* kScheme = "bench";
constexpr const char* kHandler = "bench";

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    std::string_view html = bench::page_html();
    GInputStream* stream = g_memory_input_stream_new_from_data(html.data(), gssize(html.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(html.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean answer_null(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* answer = jsc_value_new_null(jsc_value_get_context(message));
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

int exit_code = 0;

}  // namespace

int main(int argc, char** argv) {
    auto mode = bench::parse_mode(argc, argv);
    if (!mode) return 2;
    gtk_init(nullptr, nullptr);

    // Registered like veneer registers its asset scheme, so neither page gets
    // a different security treatment.
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, kScheme, serve_page, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    WebKitWebView* view = bench::web_view_with_reply_handler(kHandler, G_CALLBACK(answer_null));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bench");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    bench::watch_page(view, *mode, [](int code) {
        exit_code = code;
        gtk_main_quit();
    });
    std::string uri = std::string(kScheme) + "://localhost" + std::string(bench::kPagePath);
    webkit_web_view_load_uri(view, uri.c_str());
    gtk_widget_show_all(window);
    gtk_main();
    return exit_code;
}

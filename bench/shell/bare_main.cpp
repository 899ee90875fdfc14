// The baseline for the shell: a bare GTK 3 + WebKitGTK 4.1 program with one
// maximised window on the given address, in the default web context, and a
// script message handler with reply in the page world, "bench", that takes
// each message's text out and answers at once with null. Whatever the shell
// costs beyond this is the shell's own.
//
//   bench_shell_bare ADDRESS
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bare_view.h"

namespace {

constexpr const char* kHandler = "bench";

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    // What any native handler must do first with a text message.
    g_free(jsc_value_to_string(message));
    JSCValue* answer = jsc_value_new_null(jsc_value_get_context(message));
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

gboolean report_failed_load(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    std::fprintf(stderr, "%s did not load: %s\n", uri, error->message);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ADDRESS\n", argc > 0 ? argv[0] : "bench_shell_bare");
        return 2;
    }
    gtk_init(nullptr, nullptr);

    WebKitWebView* view = bench::web_view_with_reply_handler(kHandler, G_CALLBACK(answer_at_once));
    g_signal_connect(view, "load-failed", G_CALLBACK(report_failed_load), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bench");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_maximize(GTK_WINDOW(window));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(view, argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

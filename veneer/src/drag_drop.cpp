/*
 * Turns files dropped on a web view into one event with their paths, sent to that window's label.
 * Drops that carry no URIs stay with the web view.
 */
#include "drag_drop.h"

#include <kavel/glib_ptr.h>

#include "app_state.h"
#include "events.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

void on_data_received(GtkWidget* widget, GdkDragContext* context, int, int, GtkSelectionData* data, guint, guint time,
                      WindowState* window) {
    kavel::glib::StrvPtr uris(gtk_selection_data_get_uris(data));
    if (!uris) return;  // not files: the web view handles it
    Json paths = Json::array();
    for (gchar** uri = uris.get(); *uri; ++uri) {
        kavel::glib::FreePtr<gchar> path(g_filename_from_uri(*uri, nullptr, nullptr));
        // A URI that is not a local file, such as a web link, converts to null and is skipped, so
        // paths can be empty.
        if (path) paths.push_back(path.get());
    }
    // This keeps later handlers from running, so the drag has to be finished here.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    gtk_drag_finish(context, TRUE, FALSE, time);
    if (auto app = window->app.lock()) {
        Json payload{{"paths", paths}};
        deliver_event(*app, kDragDropEvent, payload, &window->label);
    }
}

}  // namespace

void connect_drag_drop(const std::shared_ptr<WindowState>& window) {
    g_signal_connect(window->webview, "drag-data-received", G_CALLBACK(on_data_received), window.get());
}

}  // namespace veneer::detail

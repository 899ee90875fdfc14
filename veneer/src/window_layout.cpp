#include "window_layout.h"

#include <kavel/glib_ptr.h>

#include "window_state.h"

namespace veneer::detail {

namespace {

// The box that holds the menu bar above the web view, made the first time
// a bar comes: the web view moves out of the window into it.
GtkBox* content_box(WindowState& w) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w.window));
    if (GTK_IS_BOX(child)) return GTK_BOX(child);
    // Held while it has no parent, which would otherwise be its end.
    auto webview = kavel::glib::new_ref(GTK_WIDGET(w.webview));
    gtk_container_remove(GTK_CONTAINER(w.window), webview.get());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(box), webview.get(), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(w.window), box);
    gtk_widget_show(box);
    return GTK_BOX(box);
}

}  // namespace

void place_webview(WindowState& w) { gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.webview)); }

void remove_menu_bar(WindowState& w) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w.window));
    if (!GTK_IS_BOX(child)) return;
    kavel::glib::ListPtr children(gtk_container_get_children(GTK_CONTAINER(child)));
    for (GList* it = children.get(); it; it = it->next)
        if (GTK_IS_MENU_BAR(it->data)) gtk_widget_destroy(GTK_WIDGET(it->data));
}

void add_menu_bar(WindowState& w, GtkWidget* bar) {
    gtk_box_pack_start(content_box(w), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
}

}  // namespace veneer::detail

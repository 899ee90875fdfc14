// How a window's widgets sit: the web view fills the window, and once a page
// gives the window a menu bar, the bar and the web view share a vertical box,
// the bar on top. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace veneer::detail {

struct WindowState;

// Puts a new window's web view in place.
void place_webview(WindowState& w);

// Takes away the window's menu bar, if it has one.
void remove_menu_bar(WindowState& w);
// Shows `bar` above the web view.
void add_menu_bar(WindowState& w, GtkWidget* bar);

}  // namespace veneer::detail

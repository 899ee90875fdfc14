#include "window_placement.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "window_state.h"

namespace veneer::detail {

int to_pixels(double logical) { return std::max(1, static_cast<int>(std::lround(logical))); }

namespace {

// The inner size GTK gives for a request: never below the window's minimum
// size, nor below what its content needs.
std::pair<int, int> granted_size(const WindowState& w, LogicalSize logical) {
    int width = to_pixels(logical.width), height = to_pixels(logical.height);
    if (w.min_inner) {
        width = std::max(width, to_pixels(w.min_inner->width));
        height = std::max(height, to_pixels(w.min_inner->height));
    }
    GtkRequisition least{};
    gtk_widget_get_preferred_size(GTK_WIDGET(w.window), &least, nullptr);
    return {std::max(width, least.width), std::max(height, least.height)};
}

// A window larger than the work area keeps its top left corner in it, so
// that its title bar stays within reach.
void centre_by(const WindowState& w, int width, int height) {
    GtkWidget* widget = GTK_WIDGET(w.window);
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    GdkMonitor* monitor =
        gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The window manager's decorations; until the window is mapped it has none to measure.
    int frame_width = 0, frame_height = 0;
    if (gdk_window && gtk_widget_get_mapped(widget)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk_window, &frame);
        frame_width = std::max(0, frame.width - gdk_window_get_width(gdk_window));
        frame_height = std::max(0, frame.height - gdk_window_get_height(gdk_window));
    }
    // The position is the frame's top left corner.
    gtk_window_move(w.window, area.x + std::max(0, (area.width - width - frame_width) / 2),
                    area.y + std::max(0, (area.height - height - frame_height) / 2));
}

bool leaving_fullscreen_or_maximized(const WindowState& w) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    return gdk_window &&
           (gdk_window_get_state(gdk_window) & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED)) != 0;
}

bool has_size(const WindowState& w, int width, int height) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    return gdk_window && gdk_window_get_width(gdk_window) == width && gdk_window_get_height(gdk_window) == height;
}

// A resize in steps on a main-loop timer. Leaving full screen or maximised
// state is only asked of the window manager, which restores the earlier
// size when it lets the window go and would overwrite a size set before, so
// the size waits for that. Once the window manager has given the window the
// new size it is centred again: the window manager may announce the new
// state before it puts the new frame on, so the frame measured at first can
// be the one of the state the window left. Each wait ends after a second.
struct PendingResize {
    std::shared_ptr<WindowState> state;
    LogicalSize logical;
    std::function<void(kavel::Status)> done;  // empty once the size is set
    gint64 give_up_at;                        // monotonic microseconds
    int width = 0, height = 0;                // as granted, once set
};

constexpr guint kStepMs = 10;
constexpr gint64 kWaitLimitUs = G_USEC_PER_SEC;

gboolean resize_step(gpointer data) {
    auto* pending = static_cast<PendingResize*>(data);
    WindowState& w = *pending->state;
    if (!w.window) {
        if (pending->done) pending->done(kavel::fail(kWindowGone));
        return G_SOURCE_REMOVE;
    }
    bool out_of_time = g_get_monotonic_time() >= pending->give_up_at;
    if (pending->done) {
        if (leaving_fullscreen_or_maximized(w) && !out_of_time) return G_SOURCE_CONTINUE;
        std::tie(pending->width, pending->height) = granted_size(w, pending->logical);
        gtk_window_resize(w.window, pending->width, pending->height);
        centre_by(w, pending->width, pending->height);
        std::exchange(pending->done, nullptr)({});
        pending->give_up_at = g_get_monotonic_time() + kWaitLimitUs;
        return G_SOURCE_CONTINUE;
    }
    if (has_size(w, pending->width, pending->height)) {
        centre_by(w, pending->width, pending->height);
        return G_SOURCE_REMOVE;
    }
    return out_of_time ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace

void centre(WindowState& w) {
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    centre_by(w, width, height);
}

void resize_and_centre(std::shared_ptr<WindowState> w, LogicalSize logical, std::function<void(kavel::Status)> done) {
    auto* pending = new PendingResize{std::move(w), logical, std::move(done), g_get_monotonic_time() + kWaitLimitUs};
    // The first step runs at once: a window in neither state is sized
    // within the caller's job.
    if (resize_step(pending) == G_SOURCE_REMOVE) {
        delete pending;
        return;
    }
    g_timeout_add_full(G_PRIORITY_DEFAULT, kStepMs, resize_step, pending,
                       [](gpointer data) { delete static_cast<PendingResize*>(data); });
}

}  // namespace veneer::detail

// "plugin:window|...": read-only queries of windows and monitors, and the
// maximise toggle that drag regions send, which acts on the calling window
// alone. Sizes and positions are physical pixels (logical ones times the
// scale factor). The mobile-only queries activity_name and scene_identifier
// are not carried out.
#include <kavel/glib_ptr.h>

#include "plugins/core_plugins.h"
#include "plugins/plugin_support.h"

#include "app_state.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

// Multiplies logical units by the scale: 10, 20 at scale 2 becomes 20, 40.
Json position_json(int x, int y, int scale) { return Json{{"x", x * scale}, {"y", y * scale}}; }
Json size_json(int width, int height, int scale) { return Json{{"width", width * scale}, {"height", height * scale}}; }

Json monitor_json(GdkMonitor* monitor) {
    // A null monitor becomes JSON null, which lets the queries below pass on GDK's result
    // unchecked when there is no current or primary monitor.
    if (!monitor) return nullptr;
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    // The model may be null and is tested before it is made into JSON. The work area is the part
    // of the monitor left over by panels and docks, so it can be smaller than "size".
    return Json{
        {"name", model ? Json(model) : Json(nullptr)},
        {"position", position_json(area.x, area.y, scale)},
        {"size", size_json(area.width, area.height, scale)},
        {"work_area",
         {{"position", position_json(work.x, work.y, scale)}, {"size", size_json(work.width, work.height, scale)}}},
        {"scale_factor", scale}};
}

int scale_of(const WindowState& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }

// A window that is not yet realized has no GdkWindow; it then has no state flags, so is_minimized
// and is_always_on_top answer false.
GdkWindowState gdk_state(const WindowState& w) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
}

// The frame of the window manager included; the client area until mapped.
GdkRectangle outer_rect(const WindowState& w) {
    // The zeros are the answer when there is no GdkWindow yet, so outer_size and outer_position
    // then report 0, 0.
    GdkRectangle rect{};
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window)))
        gdk_window_get_frame_extents(gdk_window, &rect);
    return rect;
}

// A query of the target window.
template <class F>
Command on_window(F fn) {
    return [fn](Invoke& call, AppHandle& app) -> Answer {
        // target_window succeeds only with a live GTK window, so the queries use w.window without
        // a check. The local shared_ptr holds the state until `fn` has returned.
        KAVEL_TRY(auto window, target_window(call, app));
        return Json(fn(*window));
    };
}

// A query of the display the calling window is on.
template <class F>
Command on_display(F fn) {
    // Uses GDK's default display and reads no argument of the call.
    return [fn](Invoke&, AppHandle&) -> Answer { return Json(fn(gdk_display_get_default())); };
}

Answer monitor_from_point(Invoke& call, AppHandle&) {
    KAVEL_TRY(double x, args::required_number(call, "x"));
    KAVEL_TRY(double y, args::required_number(call, "y"));
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        int scale = gdk_monitor_get_scale_factor(monitor);
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        // The point is in physical pixels, so the logical geometry is scaled before comparing. A
        // monitor at x 1920, 1920 wide, at scale 2 covers 3840 up to but not including 7680. The
        // open right and bottom edges keep a border shared by two monitors of equal scale from
        // matching both; the first match wins.
        if (x >= area.x * scale && x < (area.x + area.width) * scale && y >= area.y * scale &&
            y < (area.y + area.height) * scale)
            return monitor_json(monitor);
    }
    // A point outside the monitors is not an error; the answer is null.
    return Json(nullptr);
}

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() {
    std::map<std::string, Command, std::less<>> commands{
        {"title", on_window([](WindowState& w) {
             const char* title = gtk_window_get_title(w.window);
             // GTK returns null for a window without a title, which is answered as an empty
             // string.
             return std::string(title ? title : "");
         })},
        {"inner_size", on_window([](WindowState& w) {
             int width = 0, height = 0;
             // This is the size without the window manager's frame, which outer_size includes.
             gtk_window_get_size(w.window, &width, &height);
             return size_json(width, height, scale_of(w));
         })},
        {"outer_size", on_window([](WindowState& w) {
             GdkRectangle rect = outer_rect(w);
             return size_json(rect.width, rect.height, scale_of(w));
         })},
        {"inner_position", on_window([](WindowState& w) {
             // The origin is that of the GdkWindow in root coordinates; without a GdkWindow it
             // stays 0, 0.
             int x = 0, y = 0;
             if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window)))
                 gdk_window_get_origin(gdk_window, &x, &y);
             return position_json(x, y, scale_of(w));
         })},
        {"outer_position", on_window([](WindowState& w) {
             GdkRectangle rect = outer_rect(w);
             return position_json(rect.x, rect.y, scale_of(w));
         })},
        {"scale_factor", on_window([](WindowState& w) { return double(scale_of(w)); })},
        {"is_maximized", on_window([](WindowState& w) -> bool { return gtk_window_is_maximized(w.window); })},
        {"is_minimized", on_window([](WindowState& w) { return (gdk_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0; })},
        {"is_fullscreen", on_window([](WindowState& w) { return w.fullscreen; })},
        {"is_always_on_top", on_window([](WindowState& w) { return (gdk_state(w) & GDK_WINDOW_STATE_ABOVE) != 0; })},
        {"is_focused", on_window([](WindowState& w) -> bool { return gtk_window_is_active(w.window); })},
        {"is_decorated", on_window([](WindowState& w) -> bool { return gtk_window_get_decorated(w.window); })},
        {"is_resizable", on_window([](WindowState& w) -> bool { return gtk_window_get_resizable(w.window); })},
        {"is_closable", on_window([](WindowState& w) -> bool { return gtk_window_get_deletable(w.window); })},
        {"is_maximizable", on_window([](WindowState& w) { return w.maximizable; })},
        {"is_minimizable", on_window([](WindowState& w) { return w.minimizable; })},
        {"is_enabled",
         on_window([](WindowState& w) -> bool { return gtk_widget_get_sensitive(GTK_WIDGET(w.window)); })},
        {"is_visible", on_window([](WindowState& w) -> bool { return gtk_widget_get_visible(GTK_WIDGET(w.window)); })},
        {"theme", on_window([](WindowState& w) {
             GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(w.window));
             // This must be a gboolean and not a bool, because g_object_get writes a whole
             // gint-sized value through the pointer.
             gboolean prefer_dark = FALSE;
             gchar* theme_name = nullptr;
             g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name,
                          nullptr);
             // g_object_get returns a copy of the string that the caller has to free; the
             // lower-case copy below is a second allocation with its own owner.
             kavel::glib::FreePtr<gchar> theme(theme_name);
             kavel::glib::FreePtr<gchar> folded(theme ? g_ascii_strdown(theme.get(), -1) : nullptr);
             // Either sign is enough: the preference for dark, or a theme name that ends in "dark"
             // in any letter case, such as "Example-Dark".
             bool dark = prefer_dark || (folded && std::string_view(folded.get()).ends_with("dark"));
             return std::string(dark ? "dark" : "light");
         })},
        {"current_monitor", on_window([](WindowState& w) {
             GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
             GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
             // A window without a GdkWindow is on no monitor yet, so the answer is null.
             return monitor_json(gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr);
         })},
        {"primary_monitor",
         on_display([](GdkDisplay* display) { return monitor_json(gdk_display_get_primary_monitor(display)); })},
        {"available_monitors", on_display([](GdkDisplay* display) {
             Json list = Json::array();
             for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
                 list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
             return list;
         })},
        {"cursor_position", on_display([](GdkDisplay* display) {
             // The position stays 0, 0 if the seat or its pointer is missing.
             int x = 0, y = 0;
             GdkSeat* seat = gdk_display_get_default_seat(display);
             GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
             GdkScreen* screen = nullptr;
             if (pointer) gdk_device_get_position(pointer, &screen, &x, &y);
             // The pointer position is logical, so the monitor under it supplies the scale: 100,
             // 50 on a monitor at scale 2 gives 200, 100. With no monitor the scale is 1.
             GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
             return position_json(x, y, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
         })},
        {"monitor_from_point", monitor_from_point},
        {"get_all_windows",
         [](Invoke&, AppHandle& app) -> Answer {
             Json labels = Json::array();
             for (const auto& window : app.windows()) labels.push_back(window.label());
             return labels;
         }},
        {"internal_toggle_maximize",
         [](Invoke& call, AppHandle& app) -> Answer {
             // calling_window is used in place of target_window, so a "label" in the arguments has
             // no effect here.
             auto window = calling_window(call, app);
             if (!window) return kavel::fail(window_not_found(call.window.label()));
             WindowState& w = *window;
             // A window that may not be maximised or resized is left alone, and the call still
             // succeeds with null.
             if (!w.maximizable || !gtk_window_get_resizable(w.window)) return Json(nullptr);
             // Both calls below only ask the window manager for the change, so is_maximized may
             // still give the old state just after this answer.
             if (gtk_window_is_maximized(w.window))
                 gtk_window_unmaximize(w.window);
             else
                 gtk_window_maximize(w.window);
             return Json(nullptr);
         }},
    };
    return std::make_unique<CommandPlugin>("window", std::move(commands));
}

}  // namespace veneer::detail

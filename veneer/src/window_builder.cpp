// Building a window and its web view on the main thread.
#include <veneer/app.h>
#include <veneer/assets.h>
#include <veneer/window.h>

#include <algorithm>
#include <cmath>

#include <kavel/glib_ptr.h>

#include "app_state.h"
#include "drag_drop.h"
#include "events.h"
#include "ipc_channel.h"
#include "names.h"
#include "scripts.h"
#include "window_layout.h"
#include "window_state.h"

namespace veneer {

using detail::AppState;
using detail::WindowState;
using kavel::glib::ObjectPtr;

WindowBuilder::WindowBuilder(std::string label, StartPage page) : settings_(std::make_shared<Settings>()) {
    settings_->label = std::move(label);
    settings_->page = std::move(page);
}

#define VENEER_SETTER(name, type, field)             \
    WindowBuilder& WindowBuilder::name(type value) { \
        settings_->field = std::move(value);         \
        return *this;                                \
    }
VENEER_SETTER(title, std::string, title)
VENEER_SETTER(inner_size, LogicalSize, inner)
VENEER_SETTER(min_inner_size, LogicalSize, min_inner)
VENEER_SETTER(maximized, bool, maximized)
VENEER_SETTER(visible, bool, visible)
VENEER_SETTER(focused, bool, focused)
VENEER_SETTER(decorations, bool, decorations)
VENEER_SETTER(resizable, bool, resizable)
VENEER_SETTER(minimizable, bool, minimizable)
VENEER_SETTER(maximizable, bool, maximizable)
VENEER_SETTER(closable, bool, closable)
VENEER_SETTER(drag_drop, bool, drag_drop)
#undef VENEER_SETTER

WindowBuilder& WindowBuilder::initialization_script(std::string source, bool main_frame_only) {
    settings_->scripts.push_back({std::move(source), main_frame_only});
    return *this;
}

namespace {

// Every script runs in the page's world.
void add_script(WebKitUserContentManager* manager, std::string_view source, bool top_frame_only) {
    std::string text(source);
    auto frames = top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    kavel::glib::Owned<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

void apply_icon(GtkWindow* window, const Icon& icon) {
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() < size_t(icon.width) * icon.height * 4) return;
    ObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                                         int(icon.height), int(icon.width * 4), nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
}

// Minimise, maximise and close buttons are window-manager functions in X11.
void apply_functions(GtkWidget* widget, gpointer data) {
    auto* s = static_cast<const WindowBuilder::Settings*>(data);
    if (s->minimizable && s->maximizable && s->closable && s->resizable) return;
    int functions = GDK_FUNC_MOVE;
    if (s->resizable) functions |= GDK_FUNC_RESIZE;
    if (s->minimizable) functions |= GDK_FUNC_MINIMIZE;
    if (s->maximizable) functions |= GDK_FUNC_MAXIMIZE;
    if (s->closable) functions |= GDK_FUNC_CLOSE;
    if (GdkWindow* w = gtk_widget_get_window(widget)) gdk_window_set_functions(w, GdkWMFunction(functions));
}

std::string start_uri(const StartPage& page) {
    if (auto* external = std::get_if<ExternalPage>(&page)) return std::string(external->address.href());
    const std::string& path = std::get<AppPage>(page).path;
    return std::string(kAssetOrigin) + (path.starts_with('/') ? "" : "/") + path;
}

// The address of the document that has just committed, read at
// WEBKIT_LOAD_COMMITTED; "" when WebKit names none (about:blank), which no
// access rule admits.
//
// Not webkit_web_view_get_uri, which prefers a pending API load's address.
// Measured on WebKitGTK 2.50.6 (tests/probe/README.md): when a page-initiated
// navigation to another host commits while a native load_uri is pending,
// get_uri names the native load's address at that commit and keeps it until
// the native load commits (10 runs of 10 with load_uri called as the foreign
// page's history entry arrives). The main resource is set from the load that
// committed: it named the foreign document in every run, and is right too
// where no response decision comes (a history step from the page cache,
// load_html). For WebKit's error page it is about:blank, which that document
// is (get_uri names the address that failed).
std::string committed_address(WebKitWebView* view) {
    WebKitWebResource* main = webkit_web_view_get_main_resource(view);
    const char* uri = main ? webkit_web_resource_get_uri(main) : nullptr;
    return uri ? uri : "";
}

template <class F>
void on(gpointer instance, const char* signal, WindowState* state, F callback) {
    // A lambda without captures, made a plain function pointer.
    g_signal_connect(instance, signal, G_CALLBACK(+callback), state);
}

void connect_window_signals(const std::shared_ptr<WindowState>& state) {
    // The window state outlives both widgets: the registry and every handle
    // hold it, and the destroy handler below is the last signal it gets.
    WindowState* s = state.get();
    on(s->window, "delete-event", s, [](GtkWidget*, GdkEvent*, WindowState* w) -> gboolean {
        w->notify({WindowEvent::Kind::CloseRequested, {}, {}});
        return FALSE;
    });
    on(s->window, "focus-in-event", s, [](GtkWidget*, GdkEvent*, WindowState* w) -> gboolean {
        w->notify({WindowEvent::Kind::FocusGained, {}, {}});
        return FALSE;
    });
    on(s->window, "focus-out-event", s, [](GtkWidget*, GdkEvent*, WindowState* w) -> gboolean {
        w->notify({WindowEvent::Kind::FocusLost, {}, {}});
        return FALSE;
    });
    on(s->window, "configure-event", s, [](GtkWidget*, GdkEventConfigure* e, WindowState* w) -> gboolean {
        LogicalSize size{double(e->width), double(e->height)};
        LogicalPosition position{e->x, e->y};
        if (size.width != w->last_size.width || size.height != w->last_size.height) {
            w->last_size = size;
            w->notify({WindowEvent::Kind::Resized, size, {}});
        }
        if (position.x != w->last_position.x || position.y != w->last_position.y) {
            w->last_position = position;
            w->notify({WindowEvent::Kind::Moved, {}, position});
        }
        return FALSE;
    });
    on(s->window, "window-state-event", s, [](GtkWidget*, GdkEventWindowState* e, WindowState* w) -> gboolean {
        w->fullscreen = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        return FALSE;
    });
    on(s->webview, "load-changed", s, [](WebKitWebView* view, WebKitLoadEvent event, WindowState* w) {
        if (event != WEBKIT_LOAD_COMMITTED) return;
        w->page.committed(committed_address(view));
        // A new document starts with no listeners of its own.
        if (auto app = w->app.lock()) app->events.forget_page(w->label);
    });
    on(s->webview, "notify::uri", s, [](WebKitWebView* view, GParamSpec*, WindowState* w) {
        const char* uri = webkit_web_view_get_uri(view);
        w->page.reported(uri ? uri : "");
    });
    on(s->webview, "web-process-terminated", s,
       [](WebKitWebView*, WebKitWebProcessTerminationReason, WindowState* w) { w->page.gone(); });
    // The registry's reference keeps the state alive until this runs.
    on(s->window, "destroy", s, [](GtkWidget*, WindowState* w) {
        w->window = nullptr;
        w->webview = nullptr;
        w->notify({WindowEvent::Kind::Destroyed, {}, {}});
        w->listeners.clear();
        if (auto app = w->app.lock()) {
            app->events.forget_page(w->label);
            {
                std::lock_guard lock(app->windows_mutex);
                app->windows.erase(w->label);
            }
            // The application object ends its loop with its last window
            // by itself; the plain loop is ended here.
            if (!app->gtk_app && app->windows_empty()) app->quit_loop();
        }
    });
}

kavel::Result<Window> create_window(AppState& app, const WindowBuilder::Settings& s) {
    if (!detail::is_valid_name(s.label))
        return kavel::fail("window labels may only hold letters, digits, \"-\", \"/\", \":\" and \"_\", not `" +
                           s.label + "`");
    auto state = std::make_shared<WindowState>(s.label, app.weak_from_this());
    {
        std::lock_guard lock(app.windows_mutex);
        if (app.windows.contains(s.label))
            return kavel::fail("a window with the label `" + s.label + "` already exists");
        app.windows.emplace(s.label, state);
    }

    ObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
    if (app.context.global_api_script) add_script(manager.get(), detail::keyed_api_script(), true);
    for (const auto& script : s.scripts) add_script(manager.get(), script.source, script.main_frame_only);
    detail::connect_ipc_channel(manager.get(), state);

    ObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    auto* webview = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager.get(), "settings", settings.get(), nullptr));

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    state->window = window;
    state->webview = webview;
    state->minimizable = s.minimizable;
    state->maximizable = s.maximizable;
    state->min_inner = s.min_inner;
    if (app.gtk_app) gtk_application_add_window(app.gtk_app, window);
    detail::place_webview(*state);

    gtk_window_set_title(window, s.title.c_str());
    gtk_window_set_default_size(window, std::max(1, int(std::lround(s.inner.width))),
                                std::max(1, int(std::lround(s.inner.height))));
    if (s.min_inner) {
        GdkGeometry hints{};
        hints.min_width = int(std::lround(s.min_inner->width));
        hints.min_height = int(std::lround(s.min_inner->height));
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(window, s.resizable);
    gtk_window_set_deletable(window, s.closable);
    gtk_window_set_decorated(window, s.decorations);
    gtk_window_set_focus_on_map(window, s.focused);
    if (app.context.default_window_icon) apply_icon(window, *app.context.default_window_icon);
    auto* kept = new WindowBuilder::Settings(s);
    g_signal_connect_data(
        window, "realize", G_CALLBACK(apply_functions), kept,
        [](gpointer data, GClosure*) { delete static_cast<WindowBuilder::Settings*>(data); }, GConnectFlags(0));
    if (s.maximized) gtk_window_maximize(window);
    if (s.drag_drop) detail::connect_drag_drop(state);

    connect_window_signals(state);
    std::string uri = start_uri(s.page);
    webkit_web_view_load_uri(webview, uri.c_str());

    if (s.visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
        if (s.focused) {
            gtk_window_present(window);
            gtk_widget_grab_focus(GTK_WIDGET(webview));
        }
    } else {
        gtk_widget_realize(GTK_WIDGET(window));
    }
    return Window(state);
}

}  // namespace

kavel::Result<Window> WindowBuilder::build(const AppHandle& app) const {
    AppState& state = detail::state_of(app);
    Settings settings = *settings_;
    return state.main.call<Window, std::string>(
        [&state, settings = std::move(settings)] { return create_window(state, settings); });
}

}  // namespace veneer

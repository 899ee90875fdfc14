// Window operations: each is carried to the main thread and fails once the
// window or the loop is gone.
#include <veneer/window.h>

#include <kavel/glib_ptr.h>

#include "app_state.h"
#include "window_placement.h"
#include "window_state.h"

namespace veneer {

namespace detail {

void WindowState::notify(const WindowEvent& event) {
    // Copy first: a listener may register another one.
    auto listeners_now = listeners;
    // The destroy handler clears `listeners`, so the copy also keeps this loop valid if a listener
    // destroys the window. A listener added here first hears the next event.
    for (auto& [id, fn] : listeners_now) fn(event);
}

// Runs `fn` on the main thread and hands its result back to the caller. The lambda holds a plain
// `this`, so the caller must keep the state alive until this returns; `act` and `query` do so
// through their shared pointer.
template <class T>
kavel::Result<T> WindowState::on_main(std::function<kavel::Result<T>(WindowState&)> fn) {
    auto app_state = app.lock();
    if (!app_state) return kavel::fail(kLoopGone);
    return app_state->main.call<T, std::string>([this, fn = std::move(fn)]() -> kavel::Result<T> {
        // Checked after the hop, not before it: the destroy handler nulls `window` on this same
        // thread, so it cannot change between this test and `fn`.
        if (!window) return kavel::fail(kWindowGone);
        return fn(*this);
    });
}

}  // namespace detail

namespace {

using detail::WindowState;

// Fills the value slot of `on_main` for operations that have nothing to return.
struct Unit {};

// A window operation without a value: wraps `fn` so it reports success.
kavel::Status act(const std::shared_ptr<WindowState>& state, std::function<void(WindowState&)> fn) {
    if (!state) return kavel::fail(detail::kWindowGone);
    auto run = [fn = std::move(fn)](WindowState& w) -> kavel::Result<Unit> {
        fn(w);
        return Unit{};
    };
    // Success means that `fn` ran; `fn` returns nothing, so a request that the window manager
    // ignores is not reported.
    KAVEL_RETURN_IF_ERROR(state->on_main<Unit>(std::move(run)));
    return {};
}

// Like `act`, for operations that read a value. Callers spell out T because it cannot be deduced
// from a lambda.
template <class T>
kavel::Result<T> query(const std::shared_ptr<WindowState>& state, std::function<T(WindowState&)> fn) {
    if (!state) return kavel::fail(detail::kWindowGone);
    return state->on_main<T>([fn = std::move(fn)](WindowState& w) -> kavel::Result<T> { return fn(w); });
}

}  // namespace

Window::Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}

// Does not go to the main thread. The reference points into the shared state, or to a static empty
// string when the handle holds no state.
const std::string& Window::label() const {
    static const std::string none;
    return state_ ? state_->label : none;
}

// Shows the children too: a window built invisible was realized but its contents were never shown.
kavel::Status Window::show() const {
    return act(state_, [](WindowState& w) { gtk_widget_show_all(GTK_WIDGET(w.window)); });
}

kavel::Status Window::focus() const {
    return act(state_, [](WindowState& w) {
        gtk_window_present_with_time(w.window, GDK_CURRENT_TIME);
        gtk_widget_grab_focus(GTK_WIDGET(w.webview));
    });
}

// GTK passes this on as a request, and `is_fullscreen` reads a flag set by the later window-state
// event, so it may still give the old value right after this returns.
kavel::Status Window::set_fullscreen(bool on) const {
    return act(state_, [on](WindowState& w) {
        if (on)
            gtk_window_fullscreen(w.window);
        else
            gtk_window_unfullscreen(w.window);
    });
}

kavel::Status Window::maximize() const {
    return act(state_, [](WindowState& w) { gtk_window_maximize(w.window); });
}

kavel::Status Window::unmaximize() const {
    return act(state_, [](WindowState& w) { gtk_window_unmaximize(w.window); });
}

kavel::Status Window::toggle_maximize() const {
    return act(state_, [](WindowState& w) {
        if (gtk_window_is_maximized(w.window))
            gtk_window_unmaximize(w.window);
        else
            gtk_window_maximize(w.window);
    });
}

kavel::Status Window::set_inner_size(LogicalSize logical) const {
    return act(state_, [logical](WindowState& w) {
        gtk_window_resize(w.window, detail::to_pixels(logical.width), detail::to_pixels(logical.height));
    });
}

kavel::Status Window::center() const {
    return act(state_, [](WindowState& w) { detail::centre(w); });
}

// The returned status tells whether the work was handed over on the main thread. If it is a
// failure, the lambda never ran and `done` is not called.
kavel::Status Window::resize_centered(LogicalSize logical, std::function<void(kavel::Status)> done) const {
    auto state = state_;
    return act(state_, [state, logical, done = std::move(done)](WindowState&) {
        detail::resize_and_centre(state, logical, done);
    });
}

// Acts like the window's close button: listeners get CloseRequested first, and the window is
// destroyed after that, so it may still exist when this returns.
kavel::Status Window::close() const {
    return act(state_, [](WindowState& w) { gtk_window_close(w.window); });
}

kavel::Status Window::set_decorations(bool on) const {
    return act(state_, [on](WindowState& w) { gtk_window_set_decorated(w.window, on); });
}

kavel::Result<std::string> Window::title() const {
    return query<std::string>(state_, [](WindowState& w) {
        // GTK owns this string and gives null when no title is set, so it is copied here, on the
        // main thread.
        const char* t = gtk_window_get_title(w.window);
        return std::string(t ? t : "");
    });
}

kavel::Result<LogicalSize> Window::inner_size() const {
    return query<LogicalSize>(state_, [](WindowState& w) {
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        return LogicalSize{double(width), double(height)};
    });
}

kavel::Result<LogicalPosition> Window::outer_position() const {
    return query<LogicalPosition>(state_, [](WindowState& w) {
        LogicalPosition p;
        gtk_window_get_position(w.window, &p.x, &p.y);
        return p;
    });
}

kavel::Result<bool> Window::is_maximized() const {
    return query<bool>(state_, [](WindowState& w) -> bool { return gtk_window_is_maximized(w.window); });
}

// GTK 3 has no getter for this; the flag is kept up to date by the window-state-event handler.
kavel::Result<bool> Window::is_fullscreen() const {
    return query<bool>(state_, [](WindowState& w) { return w.fullscreen; });
}

kavel::Result<bool> Window::is_decorated() const {
    return query<bool>(state_, [](WindowState& w) -> bool { return gtk_window_get_decorated(w.window); });
}

// Reads the widget's own flag, so a minimized or covered window still counts as visible.
kavel::Result<bool> Window::is_visible() const {
    return query<bool>(state_, [](WindowState& w) -> bool { return gtk_widget_get_visible(GTK_WIDGET(w.window)); });
}

kavel::Result<bool> Window::is_focused() const {
    return query<bool>(state_, [](WindowState& w) -> bool { return gtk_window_is_active(w.window); });
}

// May name a load that is still pending; `page_address` instead answers from the record fed by
// commits and address changes.
kavel::Result<std::string> Window::url() const {
    return query<std::string>(state_, [](WindowState& w) {
        const char* uri = webkit_web_view_get_uri(w.webview);
        return std::string(uri ? uri : "");
    });
}

kavel::Result<std::string> Window::page_address() const {
    return query<std::string>(state_, [](WindowState& w) { return w.page.address(); });
}

// Success means the load was requested, not that the page arrived.
kavel::Status Window::navigate(const weburl::Url& address) const {
    std::string href(address.href());
    return act(state_, [href](WindowState& w) { webkit_web_view_load_uri(w.webview, href.c_str()); });
}

namespace {

// Starts clearing every kind of website data of the web view's session;
// `done` runs on the main thread when WebKit has finished.
void start_clearing(WebKitWebView* webview, std::function<void(kavel::Status)> done) {
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(webview);
    using Done = std::function<void(kavel::Status)>;
    // A time span of 0 clears data of any age. The callback has to be a plain function, so `done`
    // travels as a heap copy through the user data pointer.
    webkit_website_data_manager_clear(
        manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back ownership of that copy, so it is freed after either outcome.
            std::unique_ptr<Done> finished(static_cast<Done*>(data));
            kavel::glib::ErrorSlot error;
            if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, error.out()))
                (*finished)({});
            else
                (*finished)(kavel::fail(error.message("clearing browsing data failed")));
        },
        new Done(std::move(done)));
}

}  // namespace

// Waits for WebKit when called off the main thread. On the main thread it returns once the
// clearing has started, and a later failure is not reported.
kavel::Status Window::clear_all_browsing_data() const {
    if (!state_) return kavel::fail(detail::kWindowGone);
    auto app_state = state_->app.lock();
    if (!app_state) return kavel::fail(detail::kLoopGone);
    if (app_state->main.is_current()) {
        // The main thread cannot wait for WebKit; the clearing goes on after
        // return, ahead of any navigation queued after it.
        return clear_all_browsing_data([](const kavel::Status&) {});
    }
    // Shared because `std::function` needs a copyable callable and a promise can only be moved.
    auto done = std::make_shared<std::promise<kavel::Status>>();
    auto future = done->get_future();
    auto started = clear_all_browsing_data([done](kavel::Status status) { done->set_value(std::move(status)); });
    // When the start failed, nothing will ever set the promise, and waiting on the future would
    // block forever.
    if (!started) return started;
    return future.get();
}

// The returned status covers the start alone; WebKit's outcome goes to `done`, which is not called
// if the start failed.
kavel::Status Window::clear_all_browsing_data(std::function<void(kavel::Status)> done) const {
    return act(state_, [done = std::move(done)](WindowState& w) { start_clearing(w.webview, done); });
}

// The pointer is meant for use during `fn`, on the main thread; the web view goes away with its
// window.
kavel::Status Window::with_webview(std::function<void(WebKitWebView*)> fn) const {
    return act(state_, [fn = std::move(fn)](WindowState& w) { fn(w.webview); });
}

kavel::Result<ListenerId> Window::on_event(std::function<void(const WindowEvent&)> fn) const {
    if (!state_) return kavel::fail(detail::kWindowGone);
    auto app_state = state_->app.lock();
    if (!app_state) return kavel::fail(detail::kLoopGone);
    // The id is chosen now; the registration lands when the loop next runs.
    static std::atomic<ListenerId> next{1};
    // One counter serves all windows, so ids are unique across them: the first call gets 1, the
    // next 2, even from different threads.
    ListenerId id = next++;
    auto state = state_;
    // Posted rather than called, so this does not wait, and events that fire before the post runs
    // are missed. If the window is destroyed first, the listener is dropped although the caller
    // already has an id. Touching `listeners` on the main thread alone is what spares it a lock.
    if (!app_state->main.post([state, id, fn = std::move(fn)] {
            if (state->window) state->listeners.emplace(id, fn);
        }))
        return kavel::fail(detail::kLoopGone);
    return id;
}

}  // namespace veneer

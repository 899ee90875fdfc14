// Windows and their web views, addressed by label. A Window is a handle that
// any thread may hold and use: operations are carried to the main thread and
// their result carried back; they fail once the window or the loop is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <kavel/result.h>
#include <weburl/url.h>

typedef struct _WebKitWebView WebKitWebView;

namespace veneer {

// Sizes and places in GTK's logical pixels, before the monitor's scale. A
// size may hold fractions (a page may ask for them; GTK rounds); a place is
// whole pixels, as GTK reports it.
struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPosition {
    int x = 0;
    int y = 0;
};

// The page a window opens: an external address, or a path into the
// embedded assets ("index.html").
struct ExternalPage {
    weburl::Url address;
};
struct AppPage {
    std::string path;
};
using StartPage = std::variant<AppPage, ExternalPage>;

struct WindowEvent {
    enum class Kind { FocusGained, FocusLost, Resized, Moved, CloseRequested, Destroyed };
    Kind kind;
    LogicalSize size;          // Resized: the new inner size
    LogicalPosition position;  // Moved: the new position
};

using ListenerId = std::uint64_t;

namespace detail {
struct WindowState;
}

class Window {
public:
    explicit Window(std::shared_ptr<detail::WindowState> state);
    Window() = default;

    const std::string& label() const;

    kavel::Status show() const;
    kavel::Status focus() const;
    kavel::Status set_fullscreen(bool on) const;
    kavel::Status maximize() const;
    kavel::Status unmaximize() const;
    kavel::Status toggle_maximize() const;
    kavel::Status set_inner_size(LogicalSize logical) const;
    // Centres the window, frame included, on its monitor's work area.
    kavel::Status center() const;
    // Sets the inner size and centres the window by that size in one step:
    // GTK reports a new size only once the window manager has answered, so
    // centring later would go by the old one. A window still in full screen
    // or maximised state is waited for on the main loop first, a second at
    // most (leaving them is only asked of the window manager). `done` runs on
    // the main thread with the outcome; never when this returns a failure.
    kavel::Status resize_centered(LogicalSize logical, std::function<void(kavel::Status)> done) const;
    kavel::Status close() const;
    kavel::Status set_decorations(bool on) const;

    kavel::Result<std::string> title() const;
    kavel::Result<LogicalSize> inner_size() const;
    kavel::Result<LogicalPosition> outer_position() const;
    kavel::Result<bool> is_maximized() const;
    kavel::Result<bool> is_fullscreen() const;
    kavel::Result<bool> is_decorated() const;
    kavel::Result<bool> is_visible() const;
    kavel::Result<bool> is_focused() const;

    // WebKit's current address ("" before the first load). While a load
    // started through the API is on its way it is already the address being
    // loaded, with the old page still running: for showing where the window
    // goes, never for deciding what its page may do.
    kavel::Result<std::string> url() const;
    // The address of the document the page is on (see PageAddress): what
    // every decision about the page's rights takes.
    kavel::Result<std::string> page_address() const;
    kavel::Status navigate(const weburl::Url& address) const;
    // Removes cookies, storage and caches of every site for the web view's
    // session. From another thread it waits until WebKit is done; on the main
    // thread it returns once the clearing has started.
    kavel::Status clear_all_browsing_data() const;
    // The same; `done` runs on the main thread when the clearing has ended.
    kavel::Status clear_all_browsing_data(std::function<void(kavel::Status)> done) const;

    // Runs `fn` with the native web view on the main thread: at once when
    // called there, else queued and waited for.
    kavel::Status with_webview(std::function<void(WebKitWebView*)> fn) const;

    // `fn` runs on the main thread for every event of this window. The
    // registration itself goes through the loop's queue.
    kavel::Result<ListenerId> on_event(std::function<void(const WindowEvent&)> fn) const;

    bool operator==(const Window& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::WindowState> state_;
    friend struct detail::WindowState;
};

class AppHandle;

class WindowBuilder {
public:
    WindowBuilder(std::string label, StartPage page);

    WindowBuilder& title(std::string text);
    WindowBuilder& inner_size(LogicalSize logical);
    WindowBuilder& min_inner_size(LogicalSize logical);
    WindowBuilder& maximized(bool on);
    WindowBuilder& visible(bool on);
    WindowBuilder& focused(bool on);
    WindowBuilder& decorations(bool on);
    WindowBuilder& resizable(bool on);
    WindowBuilder& minimizable(bool on);
    WindowBuilder& maximizable(bool on);
    WindowBuilder& closable(bool on);
    // The framework's own handling of file drops (on by default).
    WindowBuilder& drag_drop(bool on);
    // A script run at the start of every document, before the page's own
    // scripts; in the top frame only when `main_frame_only`.
    WindowBuilder& initialization_script(std::string source, bool main_frame_only = true);

    // Creates the window and its web view on the main thread; from any thread.
    // Fails when the label is taken or not a valid label.
    kavel::Result<Window> build(const AppHandle& app) const;

    struct Settings;
    const Settings& settings() const { return *settings_; }

private:
    std::shared_ptr<Settings> settings_;
};

struct WindowBuilder::Settings {
    std::string label;
    StartPage page;
    std::string title;
    LogicalSize inner{800, 600};
    std::optional<LogicalSize> min_inner;
    bool maximized = false;
    bool visible = true;
    bool focused = true;
    bool decorations = true;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true;
    bool closable = true;
    bool drag_drop = true;
    struct Script {
        std::string source;
        bool main_frame_only;
    };
    std::vector<Script> scripts;
};

}  // namespace veneer

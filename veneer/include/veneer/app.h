// The application: builder, run loop, managed state, events, exit.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <kavel/result.h>
#include <veneer/context.h>
#include <veneer/ipc.h>
#include <veneer/json.h>
#include <veneer/plugin.h>
#include <veneer/runtime.h>
#include <veneer/window.h>

namespace veneer {

namespace detail {
struct AppState;
struct AppAccess;
}  // namespace detail

// A handle to the running application; cheap to copy, usable from any thread.
class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<detail::AppState> state);

    const Context& context() const;
    Runtime& runtime() const;

    std::optional<Window> get_window(std::string_view label) const;
    std::vector<Window> windows() const;

    // Sends an event to every listening page of every window and to every
    // native listener.
    void emit(std::string_view event, const Json& payload) const;
    // The same; pages get the payload's members in the order given.
    void emit(std::string_view event, const OrderedJson& payload) const;
    // Sends it only to the pages of the windows labelled `target`.
    void emit_to(std::string_view target, std::string_view event, const Json& payload) const;
    ListenerId listen(std::string event, std::function<void(const Json&)> fn) const;
    void unlisten(ListenerId id) const;

    // Ends the event loop with `code`, from any thread. When the loop is
    // already gone, cleans up and ends the process here.
    void request_exit(int code) const;

    // Loads what the first window needs of the window layer, its settings
    // and with them the theme, which that window's build would otherwise
    // load first (some 25 ms): a caller waiting on other work before it
    // builds its first window can have this done meanwhile. Main thread only.
    void prepare_first_window() const;

    // Managed state keyed by type. `manage` keeps a value already there and
    // returns false; `state` gives null when none is registered.
    template <class T>
    bool manage(T value) const {
        return manage_any(typeid(T), std::make_shared<T>(std::move(value)));
    }
    template <class T>
    std::shared_ptr<T> state() const {
        return std::static_pointer_cast<T>(state_any(typeid(T)));
    }

private:
    friend struct detail::AppAccess;  // the framework's own code reaches the state through it

    bool manage_any(std::type_index type, std::shared_ptr<void> value) const;
    std::shared_ptr<void> state_any(std::type_index type) const;

    std::shared_ptr<detail::AppState> state_;
};

using SetupHook = std::function<kavel::Status(AppHandle&)>;

class App {
public:
    explicit App(std::shared_ptr<detail::AppState> state);
    AppHandle handle() const;
    // Runs the event loop on this (the main) thread and ends the process with
    // the loop's exit code.
    [[noreturn]] void run();

private:
    std::shared_ptr<detail::AppState> state_;
};

class Builder {
public:
    Builder();  // every setting at its default
    Builder& invoke_handler(InvokeHandler handler);
    Builder& setup(SetupHook hook);
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& runtime_threads(unsigned tasks, unsigned blocking);
    // Opens the display and readies the loop on the calling thread. A display
    // that cannot be opened is fatal.
    kavel::Result<App> build(Context context);

private:
    InvokeHandler handler_;
    SetupHook setup_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    unsigned task_threads_ = 4;
    unsigned blocking_threads_ = 8;
};

}  // namespace veneer

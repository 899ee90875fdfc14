// What the application keeps while it runs. One per process.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <veneer/app.h>

#include "event_hub.h"
#include "main_thread.h"

typedef struct _GtkApplication GtkApplication;

namespace veneer::detail {

struct WindowState;

struct AppState : std::enable_shared_from_this<AppState> {
    Context context;
    InvokeHandler handler;
    SetupHook setup;
    std::vector<std::unique_ptr<Plugin>> plugins;
    std::unique_ptr<Runtime> runtime;
    MainThread main;
    EventHub events;

    // The desktop application object, made only when the application has an
    // id; without one the loop is a plain GTK main loop. Main thread only.
    GtkApplication* gtk_app = nullptr;
    std::atomic<int> exit_code{0};

    // Windows by label; read from any thread.
    mutable std::mutex windows_mutex;
    std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows;

    mutable std::mutex state_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> managed;

    Plugin* find_plugin(std::string_view name) const;
    bool windows_empty() const;
    // Ends the loop; main thread only.
    void quit_loop();
    std::shared_ptr<WindowState> find_window(std::string_view label) const;
};

// The state behind a handle, for the framework's own code: the public
// AppHandle keeps it to itself.
struct AppAccess {
    static AppState& state(const AppHandle& app) { return *app.state_; }
};

inline AppState& state_of(const AppHandle& app) { return AppAccess::state(app); }

}  // namespace veneer::detail

// A window and its web view as the main thread holds them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <veneer/page_address.h>
#include <veneer/window.h>

#include "access_cache.h"

namespace veneer::detail {

struct AppState;

struct WindowState {
    WindowState(std::string label_, std::weak_ptr<AppState> app_) : label(std::move(label_)), app(std::move(app_)) {}

    const std::string label;  // the window's and its web view's
    const std::weak_ptr<AppState> app;

    // Main thread only. Both are null once the window is destroyed.
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr;
    bool fullscreen = false;
    // As built: the window manager's functions cannot be read back.
    bool minimizable = true;
    bool maximizable = true;
    std::optional<LogicalSize> min_inner;
    LogicalSize last_size{};
    LogicalPosition last_position{};
    std::map<ListenerId, std::function<void(const WindowEvent&)>> listeners;

    void notify(const WindowEvent& event);

    // The document the web view shows, kept from WebKit's load signals, and
    // the access check's answers for it.
    PageAddress page;
    AccessCache access;

    // Runs `fn` on the main thread while the window exists.
    template <class T>
    kavel::Result<T> on_main(std::function<kavel::Result<T>(WindowState&)> fn);
};

inline constexpr const char* kWindowGone = "the window is closed";

}  // namespace veneer::detail

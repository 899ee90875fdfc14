/*
 * Looks up a plugin's command by name, runs it and hands its answer to the call's responder, and
 * finds the window a command works on. An unknown command is left unanswered and reported as
 * false. Both window lookups go through the application state and reject an entry whose GTK window
 * is gone.
 */
#include "plugins/plugin_support.h"

#include "app_state.h"
#include "window_state.h"

namespace veneer::detail {

bool CommandPlugin::handle(std::string_view command, Invoke& call, AppHandle& app) {
    auto it = commands_.find(command);
    if (it == commands_.end()) return false;
    call.responder.answer(it->second(call, app));
    return true;
}

std::shared_ptr<WindowState> calling_window(const Invoke& call, AppHandle& app) {
    // By identity: a window built later under the same label is another one.
    auto window = state_of(app).find_window(call.window.label());
    return window && window->window && Window(window) == call.window ? window : nullptr;
}

args::Arg<std::shared_ptr<WindowState>> target_window(const Invoke& call, AppHandle& app) {
    KAVEL_TRY(auto label, args::optional_text(call, "label"));
    const std::string& wanted = label.value_or(call.window.label());
    auto window = state_of(app).find_window(wanted);
    if (!window || !window->window) return kavel::fail(window_not_found(wanted));
    return window;
}

std::string window_not_found(std::string_view label) { return "window `" + std::string(label) + "` not found"; }

}  // namespace veneer::detail

// The sign-out watch: a sign-out done in another desktop standalone clears
// this one's main window. Two triggers share one check: the watcher thread,
// every 1.5 s, and the main window's gaining the focus.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <veneer/window.h>

namespace kavel::shell {

// The newest "signed-out-at" value this process has seen.
extern std::atomic<std::int64_t> last_seen_signout;

// When "signed-out-at" is newer than last_seen_signout: records it, clears
// the main window and sends it to `start_address`. False once the window
// can no longer be reached.
bool check_signed_out_elsewhere(const veneer::Window& main_window, const std::string& start_address);

// The main window's focus-gained check for a sign-out done elsewhere.
std::function<void(const veneer::WindowEvent&)> signout_focus_listener(veneer::Window main_window,
                                                                       std::string start_address);

// The watcher thread's body: every 1.5 s until the main window is gone.
void watch_signout_loop(const veneer::Window& main_window, const std::string& start_address);

}  // namespace kavel::shell

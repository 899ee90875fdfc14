// What the rest of the shell uses of the shared sign-in: the switch, the
// start-up decision, the sign-out watch and the command-line modes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <veneer/window.h>

namespace kavel::shell {

// The newest "signed-out-at" value this process has seen.
extern std::atomic<std::int64_t> last_seen_signout;

// "KAVEL_SHARED_SIGNIN", read afresh at every call.
bool shared_signin_enabled();

// The start-up decision, on the main thread before the main window exists:
// the ticket hand-off address, or `start_address` itself. Logs its outcome.
std::string start_shared_session(const std::string& start_address);

// The main window's focus-gained check for a sign-out done elsewhere.
std::function<void(const veneer::WindowEvent&)> signout_focus_listener(veneer::Window main_window,
                                                                       std::string start_address);

// The watcher thread's body: every 1.5 s until the main window is gone.
void watch_signout_loop(const veneer::Window& main_window, const std::string& start_address);

// When "--kavel-signin-state" or "--kavel-signout" is among the arguments,
// runs that mode and ends the process with its exit code; otherwise returns.
void run_signin_cli_if_requested(int argc, char** argv);

}  // namespace kavel::shell

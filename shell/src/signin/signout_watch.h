// The check behind both triggers of the sign-out watch (the watcher thread
// and the main window's focus); the triggers are in shell_signin.h.
#pragma once

#include <string>

#include <veneer/window.h>

namespace kavel::shell {

// When "signed-out-at" is newer than last_seen_signout: records it, clears
// the main window and sends it to `start_address`. False once the window
// can no longer be reached.
bool check_signed_out_elsewhere(const veneer::Window& main_window, const std::string& start_address);

}  // namespace kavel::shell

// The setup hook: on the main thread once the loop is ready, it registers
// the update state, makes the start-up sign-in decision, opens the main
// window with its page script, media settings and permission policy, and
// starts the sign-out watch.
#pragma once

#include <string>

#include <kavel/result.h>
#include <veneer/app.h>

namespace kavel::shell {

// What main hands the hook.
struct SetupCapture {
    std::string title;          // from window_title_for_locale
    std::string start_address;  // start_address(), fixed before the loop
};

// Fails only when the main window cannot be built (fatal to the framework).
kavel::Status setup_main_window(veneer::AppHandle& app, SetupCapture capture);

}  // namespace kavel::shell

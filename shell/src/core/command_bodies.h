// The bodies of the shell's own commands, as the dispatcher calls them. An
// inline body runs on the main thread inside the call and gives back its
// answer, which the dispatcher sends before it returns; a task body runs on
// the run time and answers through the call's responder, when it ends or
// later (a window resize answers once the window manager has done it). Each
// body takes its own arguments from the call.
#pragma once

#include <veneer/app.h>
#include <veneer/ipc.h>
#include <veneer/runtime.h>

namespace kavel::shell {

using InlineBody = veneer::Answer (*)(veneer::Invoke& call, veneer::AppHandle& app);
using TaskBody = veneer::Task<void> (*)(veneer::Invoke call, veneer::AppHandle app);

// Speech (speech/speech_commands.cpp)
veneer::Answer tts_available(veneer::Invoke& call, veneer::AppHandle& app);
veneer::Answer tts_speak(veneer::Invoke& call, veneer::AppHandle& app);
veneer::Answer tts_stop(veneer::Invoke& call, veneer::AppHandle& app);

// Gate, ready, new process (windows/gate_commands.cpp, windows/app_window_command.cpp)
veneer::Answer kavel_gate_open(veneer::Invoke& call, veneer::AppHandle& app);  // also kavel_gate_show
veneer::Answer kavel_app_ready(veneer::Invoke& call, veneer::AppHandle& app);
veneer::Answer kavel_open_app_window(veneer::Invoke& call, veneer::AppHandle& app);

// Update (update/update_commands.cpp); the UpdateSlot is the app's managed state.
veneer::Answer kavel_update_begin(veneer::Invoke& call, veneer::AppHandle& app);
veneer::Answer kavel_update_chunk(veneer::Invoke& call, veneer::AppHandle& app);
veneer::Answer kavel_update_install(veneer::Invoke& call, veneer::AppHandle& app);

// Windows (windows/window_ctl_command.cpp, windows/open_window_command.cpp)
veneer::Task<void> kavel_window_ctl(veneer::Invoke call, veneer::AppHandle app);
veneer::Task<void> kavel_open_window(veneer::Invoke call, veneer::AppHandle app);

// Sign-in (signin/signin_commands.cpp)
veneer::Answer kavel_signin_state(veneer::Invoke& call, veneer::AppHandle& app);
veneer::Task<void> kavel_signin_mint(veneer::Invoke call, veneer::AppHandle app);
veneer::Task<void> kavel_signin_share(veneer::Invoke call, veneer::AppHandle app);
veneer::Task<void> kavel_signin_forget(veneer::Invoke call, veneer::AppHandle app);
veneer::Task<void> kavel_signin_forget_here(veneer::Invoke call, veneer::AppHandle app);

}  // namespace kavel::shell

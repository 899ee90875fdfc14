#include "core/dispatcher.h"

#include <utility>

#include <context/own_manifest.h>

namespace kavel::shell {
namespace {

constexpr OwnCommand inline_command(std::string_view name, InlineBody body) { return {name, body, nullptr}; }
constexpr OwnCommand task_command(std::string_view name, TaskBody body) { return {name, nullptr, body}; }

// kavel_signin_state is the one sign-in command that answers inline.
constexpr OwnCommand kCommands[] = {
    inline_command("tts_stop", tts_stop),
    inline_command("tts_speak", tts_speak),
    inline_command("tts_available", tts_available),
    inline_command("kavel_gate_open", kavel_gate_open),
    inline_command("kavel_gate_show", kavel_gate_open),
    inline_command("kavel_app_ready", kavel_app_ready),
    task_command("kavel_window_ctl", kavel_window_ctl),
    task_command("kavel_open_window", kavel_open_window),
    task_command("kavel_signin_mint", kavel_signin_mint),
    inline_command("kavel_update_begin", kavel_update_begin),
    inline_command("kavel_update_chunk", kavel_update_chunk),
    task_command("kavel_signin_share", kavel_signin_share),
    inline_command("kavel_signin_state", kavel_signin_state),
    task_command("kavel_signin_forget", kavel_signin_forget),
    inline_command("kavel_update_install", kavel_update_install),
    inline_command("kavel_open_app_window", kavel_open_app_window),
    task_command("kavel_signin_forget_here", kavel_signin_forget_here),
};

// Granted by the access table, carried out nowhere: a call of one that passes
// the check is answered "Command ... not found" by the framework.
constexpr std::string_view kGrantedWithoutBody[] = {"pemi_devtools", "pemi_private_window", "pemi_set_options"};

// The names come from the one list in context/own_manifest.h, which also
// says what else a new command needs.
static_assert(splits_granted_names(kCommands, kGrantedWithoutBody, kavel::context::kOwnCommands),
              "each command in kCommands needs its name in kOwnCommands (context/own_manifest.h), and each name "
              "there a command here or a place in kGrantedWithoutBody");

}  // namespace

std::span<const OwnCommand> own_command_table() { return kCommands; }

const OwnCommand* find_own_command(std::string_view name) {
    for (const OwnCommand& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

bool invoke_own_command(veneer::Invoke& call, veneer::AppHandle& app) {
    const OwnCommand* command = find_own_command(call.command);
    if (!command) return false;
    if (command->inline_body) {
        call.responder.answer(command->inline_body(call, app));
    } else {
        // The task owns the call from here; it answers when its body ends.
        app.runtime().spawn(command->task_body(std::move(call), app));
    }
    return true;
}

}  // namespace kavel::shell

// The command dispatcher: the shell's own commands by name, each run inline
// on the main thread or as a task on the run time.
#pragma once

#include <span>
#include <string_view>

#include <veneer/app.h>
#include <veneer/ipc.h>

#include "main/command_bodies.h"

namespace kavel::shell {

struct OwnCommand {
    std::string_view name;
    InlineBody inline_body;  // exactly one of the two is set
    TaskBody task_body;
};

// All seventeen, in the order of their names' lengths.
std::span<const OwnCommand> own_commands();

// The command of exactly this name (bytes compared whole); none otherwise.
const OwnCommand* find_own_command(std::string_view name);

// True when the name is one of ours: the call is then answered, inline
// before this returns or by the task. False leaves the call untouched.
bool invoke_own_command(veneer::Invoke& call, veneer::AppHandle& app);

}  // namespace kavel::shell

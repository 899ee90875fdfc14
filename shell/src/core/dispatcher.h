// The command dispatcher: the shell's own commands by name, each run inline
// on the main thread or as a task on the run time.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include <veneer/app.h>
#include <veneer/ipc.h>

#include "core/command_bodies.h"

namespace kavel::shell {

struct OwnCommand {
    std::string_view name;
    InlineBody inline_body;  // exactly one of the two is set
    TaskBody task_body;
};

// The dispatcher's table: every command with a body, in the order of their
// names' lengths. (The names alone, with those that have none, are
// context::own_command_names().)
std::span<const OwnCommand> own_command_table();

// The command of exactly this name (bytes compared whole); none otherwise.
const OwnCommand* find_own_command(std::string_view name);

// True when the name is one of ours: the call is then answered, inline
// before this returns or by the task. False leaves the call untouched.
bool invoke_own_command(veneer::Invoke& call, veneer::AppHandle& app);

// Whether `commands` and `without_body` split `granted` between them: every
// command is granted, once, and has no place in `without_body`; every granted
// name has a command or is in `without_body`, and nothing else is. The
// dispatcher's table is checked against the manifest's names with this when
// it is compiled, so a command that the access check would refuse, or a
// grant that nothing answers, does not build.
constexpr bool splits_granted_names(std::span<const OwnCommand> commands,
                                    std::span<const std::string_view> without_body,
                                    std::span<const std::string_view> granted) {
    auto has = [](std::span<const std::string_view> names, std::string_view name) {
        return std::ranges::find(names, name) != names.end();
    };
    auto bodies = [&](std::string_view name) { return std::ranges::count(commands, name, &OwnCommand::name); };
    for (const OwnCommand& command : commands)
        if (!has(granted, command.name) || has(without_body, command.name) || bodies(command.name) != 1) return false;
    for (std::string_view name : without_body)
        if (!has(granted, name)) return false;
    for (std::string_view name : granted)
        if (bodies(name) == 0 && !has(without_body, name)) return false;
    return true;
}

}  // namespace kavel::shell

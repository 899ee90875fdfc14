// The shell's own permission manifest: allow-/deny- for each of its
// commands, no default set. Holding it is also what makes the access table
// speak for the own commands.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include <context/permission_manifest.h>

namespace kavel::context {

inline constexpr std::string_view kOwnManifestName = "__app-acl__";

using OwnCommandManifest = PermissionManifest;

// Every command name of the shell, the one list that both the access table
// (through this manifest) and the shell's dispatcher read. Byte order, as the
// permission map and the access table keep them; the build refuses a list
// out of order or with a name twice. The dispatcher's build refuses a
// command that is not here, and a name here without a body unless the
// dispatcher lists it as granted without one (the three pemi_ names).
//
// Adding a command takes more than its name here: HACKING.md ("Adding a
// command") has every step.
inline constexpr auto kOwnCommands = std::to_array<std::string_view>({
    "kavel_app_ready",
    "kavel_gate_open",
    "kavel_gate_show",
    "kavel_open_app_window",
    "kavel_open_window",
    "kavel_signin_forget",
    "kavel_signin_forget_here",
    "kavel_signin_mint",
    "kavel_signin_share",
    "kavel_signin_state",
    "kavel_update_begin",
    "kavel_update_chunk",
    "kavel_update_install",
    "kavel_window_ctl",
    "pemi_devtools",
    "pemi_private_window",
    "pemi_set_options",
    "tts_available",
    "tts_speak",
    "tts_stop",
});

// kOwnCommands, in byte order: names only (the dispatcher's table of bodies
// is the shell's own_command_table()).
std::span<const std::string_view> own_command_names();

OwnCommandManifest own_command_manifest();

}  // namespace kavel::context

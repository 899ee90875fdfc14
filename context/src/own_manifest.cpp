#include <context/own_manifest.h>

#include <array>

namespace kavel::context {

namespace {

// Byte order, as the permission map and the access table keep them. The
// three pemi_ commands are granted but have no body in the dispatcher.
constexpr std::array<std::string_view, 20> kOwnCommands = {
    "kavel_app_ready",       "kavel_gate_open",          "kavel_gate_show",     "kavel_open_app_window",
    "kavel_open_window",     "kavel_signin_forget",      "kavel_signin_forget_here",
    "kavel_signin_mint",     "kavel_signin_share",       "kavel_signin_state",  "kavel_update_begin",
    "kavel_update_chunk",    "kavel_update_install",     "kavel_window_ctl",    "pemi_devtools",
    "pemi_private_window",   "pemi_set_options",         "tts_available",       "tts_speak",
    "tts_stop",
};

}  // namespace

std::span<const std::string_view> own_commands() { return kOwnCommands; }

OwnCommandManifest own_command_manifest() {
    return one_permission_per_command(std::string(kOwnManifestName), {kOwnCommands.begin(), kOwnCommands.end()});
}

}  // namespace kavel::context

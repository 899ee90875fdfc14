/*
 * Picks a sign-in mode from the arguments, runs it and exits the process with its result; when
 * none is asked for, control returns to the caller.
 */
#include "signin/cli_hook.h"

#include <cstdlib>
#include <string_view>

#include <shared_signin/cli_modes.h>

#include "signin/build_signin_settings.h"

namespace kavel::shell {

CliMode select_cli_mode(int argc, const char* const* argv) {
    bool signout = false;
    for (int i = 0; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == signin::kSigninStateOption) return CliMode::state;
        // Only remembered, since a later argument may still ask for the state: sign-out followed
        // by state gives state.
        if (argument == signin::kSignoutOption) signout = true;
    }
    return signout ? CliMode::signout : CliMode::none;
}

void run_signin_cli_if_requested(int argc, char** argv) {
    switch (select_cli_mode(argc, argv)) {
        case CliMode::none: return;
        // The modes ignore the shared sign-in switch; their line is flushed.
        case CliMode::state: std::exit(signin::signin_state_mode(build_signin_settings()));
        case CliMode::signout: std::exit(signin::signout_mode(build_signin_settings()));
    }
}

}  // namespace kavel::shell

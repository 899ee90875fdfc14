// The command-line sign-in modes: which one the arguments ask for, and
// running it instead of the desktop standalone.
#pragma once

namespace kavel::shell {

enum class CliMode { none, state, signout };

// Every argument, the program name included, compared whole and exactly;
// the state report wins over the sign-out.
CliMode select_cli_mode(int argc, const char* const* argv);

// When "--kavel-signin-state" or "--kavel-signout" is among the arguments,
// runs that mode and ends the process with its exit code; otherwise returns.
void run_signin_cli_if_requested(int argc, char** argv);

}  // namespace kavel::shell

// Which command-line sign-in mode the arguments ask for.
#pragma once

namespace kavel::shell {

enum class CliMode { none, state, signout };

// Every argument, the program name included, compared whole and exactly;
// the state report wins over the sign-out.
CliMode select_cli_mode(int argc, const char* const* argv);

}  // namespace kavel::shell

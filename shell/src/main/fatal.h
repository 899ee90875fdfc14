// Fatal errors of the shell: the message goes to stderr and the process
// aborts at once, unwinding nothing.
#pragma once

#include <string_view>

namespace kavel::shell {

[[noreturn]] void fatal(std::string_view message);

}  // namespace kavel::shell

// The one way a process of ours gives up: the message goes to standard error
// as one line and the process aborts at once, from any thread, unwinding
// nothing.
#pragma once

#include <string_view>

namespace kavel {

[[noreturn]] void fatal(std::string_view message);

}  // namespace kavel

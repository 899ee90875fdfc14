// A context that cannot be built is never used: the message goes to stderr
// and the process aborts at once.
#pragma once

#include <string_view>

namespace kavel::context::detail {

[[noreturn]] void fatal(std::string_view message);

}  // namespace kavel::context::detail

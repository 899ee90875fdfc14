// Fatal errors: the message goes to stderr and the process aborts at once.
#pragma once

#include <string_view>

namespace veneer::detail {

[[noreturn]] void fatal(std::string_view message);

}  // namespace veneer::detail

// The operating system's words for an error number.
#pragma once

#include <string>

namespace kavel {

// "No such file or directory (os error 2)": the system's text and the number.
std::string os_error_text(int error_number);

}  // namespace kavel

// Texts from the operating system (paths) made fit for a JSON answer.
#pragma once

#include <string>
#include <string_view>

namespace kavel::shell {

// The text with each invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace kavel::shell

// Unicode White_Space trimming, as every sign-in rule that trims uses it.
#pragma once

#include <string_view>

namespace kavel::signin {

// Drops every Unicode White_Space character from both ends; bytes that do
// not decode as UTF-8 are kept as they are.
std::string_view trim_white_space(std::string_view text);

}  // namespace kavel::signin

// Unicode White_Space trimming, for the switch value and the page's tokens.
#pragma once

#include <string_view>

namespace kavel::shell {

// Drops every Unicode White_Space character from both ends; other bytes,
// valid UTF-8 or not, are kept as they are.
std::string_view trim_white_space(std::string_view text);

}  // namespace kavel::shell

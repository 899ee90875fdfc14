// The shared sign-in's log lines: "[kavel-signin] " and the message on
// standard error. Never given a token, ticket or record text.
#pragma once

#include <string_view>

namespace kavel::shell {

void signin_log(std::string_view message);

}  // namespace kavel::shell

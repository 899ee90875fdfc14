// Window and web view label patterns: "*" stands for any run of characters,
// the empty run included; every other character stands for itself. The whole
// label must match, case-sensitively.
#pragma once

#include <string_view>

namespace weburl {

bool label_glob_matches(std::string_view pattern, std::string_view label);

}  // namespace weburl

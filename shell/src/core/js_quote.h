// Writing a text as a JavaScript string literal for the page-script prefixes.
#pragma once

#include <string>
#include <string_view>

namespace kavel::shell {

// Between double quotes, escaping by the prefix rule: \" \\ \t \r \n \0, and
// \u{hex} for other controls, separators, format, private-use, unassigned and
// combining code points.
std::string quote_js_string(std::string_view text);

}  // namespace kavel::shell

// The one rule for the names pages and the application give the framework:
// window labels and event names. A name of this rule is plain ASCII, so it
// can stand in a message, a label glob or an event's JSON unescaped.
#pragma once

#include <string_view>

namespace veneer::detail {

// Letters, digits, "-", "/", ":" and "_"; not empty.
bool is_valid_name(std::string_view name);

}  // namespace veneer::detail

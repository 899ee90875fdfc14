// The shared sign-in switch, "KAVEL_SHARED_SIGNIN".
#pragma once

namespace kavel::shell {

// Whether a value of the switch turns the shared sign-in off: exactly "0"
// once white space is trimmed. Unset (null) is on.
bool switch_value_is_off(const char* value);

}  // namespace kavel::shell

// The shared sign-in switch, "KAVEL_SHARED_SIGNIN".
#pragma once

namespace kavel::shell {

// "KAVEL_SHARED_SIGNIN", read afresh at every call: on unless its value is off.
bool shared_signin_enabled();

// Whether a value of the switch turns the shared sign-in off: exactly "0"
// once white space is trimmed. Unset (null) is on.
bool switch_value_is_off(const char* value);

}  // namespace kavel::shell

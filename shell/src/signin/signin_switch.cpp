#include "signin/signin_switch.h"

#include <cstdlib>

#include <kavel/text.h>

namespace kavel::shell {

bool switch_value_is_off(const char* value) {
    // Text that is not UTF-8 can never trim down to "0", so it stays on.
    return value && trim_white_space(value) == "0";
}

bool shared_signin_enabled() { return !switch_value_is_off(std::getenv("KAVEL_SHARED_SIGNIN")); }

}  // namespace kavel::shell

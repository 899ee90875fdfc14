// Unicode White_Space trimming, for the switch value and the page's tokens:
// the same rule the sign-in library trims by.
#pragma once

#include <shared_signin/white_space.h>

namespace kavel::shell {

using signin::trim_white_space;

}  // namespace kavel::shell

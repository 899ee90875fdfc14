// The default window icon: a compass needle in a white ring on a dark-blue
// square with cut corners, and a small green location badge at the lower
// right. 32 x 32 RGBA in static memory.
#pragma once

#include <veneer/context.h>

namespace kavel::context {

veneer::Icon app_window_icon();

}  // namespace kavel::context

/*
 * Clamps the two sides independently, so the proportions a page asked for can change.
 */
#include "windows/window_size.h"

#include <algorithm>

namespace kavel::shell {

veneer::LogicalSize bounded_size(std::optional<double> width, std::optional<double> height, const SizeBounds& bounds) {
    auto side = [](std::optional<double> value, double fallback, double least, double most) {
        // NaN compares false, so std::max returns its first argument, `least`; 100 within
        // 480..7680 gives 480.
        return std::min(most, std::max(least, value.value_or(fallback)));
    };
    return {side(width, bounds.fallback.width, bounds.least.width, bounds.most.width),
            side(height, bounds.fallback.height, bounds.least.height, bounds.most.height)};
}

}  // namespace kavel::shell

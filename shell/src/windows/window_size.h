// Sizes that pages ask windows to take, kept within bounds.
#pragma once

#include <optional>

#include <veneer/window.h>

namespace kavel::shell {

struct SizeBounds {
    veneer::LogicalSize fallback;  // when the page gives none
    veneer::LogicalSize least;
    veneer::LogicalSize most;
};

// Each side: the page's value or the fallback, raised to `least`, then
// lowered to `most`. Fractions stay.
veneer::LogicalSize bounded_size(std::optional<double> width, std::optional<double> height, const SizeBounds& bounds);

}  // namespace kavel::shell

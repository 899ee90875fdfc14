// `kavel_window_ctl`: the page changes its own window (the body is declared
// in command_bodies.h).
#pragma once

#include <optional>
#include <string_view>

#include "windows/window_size.h"

namespace kavel::shell {

enum class WindowOp { Size, Close, Front, Framed, Frameless, Maximize, Fullscreen };

// The op text compared whole; none for any other text.
std::optional<WindowOp> parse_window_op(std::string_view op);

// "size": 1280 x 800 when absent, within 320 x 240 .. 7680 x 4320.
inline constexpr SizeBounds kWindowCtlBounds{{1280, 800}, {320, 240}, {7680, 4320}};

}  // namespace kavel::shell

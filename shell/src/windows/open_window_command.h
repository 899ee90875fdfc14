// `kavel_open_window`: further panel windows in the same process (the body
// is declared in command_bodies.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "windows/window_size.h"

namespace kavel::shell {

inline constexpr std::string_view kDefaultWindowLabel = "kavel-game";
inline constexpr std::size_t kMaxWindowLabel = 48;

// A new window: 1280 x 800 when absent, within 480 x 360 .. 7680 x 4320.
inline constexpr SizeBounds kOpenWindowBounds{{1280, 800}, {480, 360}, {7680, 4320}};

// The title given, or the product word in Persian script.
std::string default_window_title(const std::optional<std::string>& title);

// Only ASCII letters, digits, '-' and '_', at most 48; "kavel-game" when
// nothing is left or no label was given.
std::string sanitize_window_label(const std::optional<std::string>& label);

// The secondary window's one initialization script: the panel address
// global, then the desktop page script.
std::string secondary_window_script(std::string_view panel_address, std::string_view page_script);

}  // namespace kavel::shell

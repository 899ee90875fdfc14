// Whether a locale text names Persian (for the window title).
#pragma once

#include <string_view>

namespace kavel::signin {

// The language part (before - . @ _) is fa, fas, per, pes or prs, ASCII
// case ignored, white space around ignored.
bool is_persian_locale(std::string_view locale);

}  // namespace kavel::signin

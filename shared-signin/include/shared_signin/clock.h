// Wall-clock time as the shared sign-in stores it.
#pragma once

#include <cstdint>

namespace kavel::signin {

// Milliseconds since the Unix epoch; 0 when the clock reads before it.
std::int64_t now_millis();

}  // namespace kavel::signin

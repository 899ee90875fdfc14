// The page both benchmark programs load, byte for byte the same.
#pragma once

#include <string_view>

namespace bench {

// The host and path both programs serve the page at, each on its own scheme.
inline constexpr std::string_view kPagePath = "/index.html";

// HTML whose runBench(calls) makes `calls` sequential awaited round trips and
// resolves with the mean time of one in microseconds. It calls
// __VENEER__.core.invoke("ping") where veneer published it, else the bare
// program's script message handler "bench".
std::string_view page_html();

}  // namespace bench

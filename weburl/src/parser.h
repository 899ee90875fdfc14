// The parser with its fast steps switched on or off. Switched on, it reads
// the input sixteen bytes at a time, takes the common authorities and paths
// in one go, and copies the parts that stand as they are in the input at
// once; switched off, it reads byte by byte, every authority and path goes
// through the full steps, and every part is copied as it is written. Both
// must give the same result for every input, which the tests and the fuzzer
// check.
#pragma once

#include <string_view>

#include <kavel/result.h>
#include <weburl/url.h>

namespace weburl::detail {

enum class FastSteps : bool { off, on };

kavel::Result<Url, ParseError> parse(std::string_view input, FastSteps fast_steps);

}  // namespace weburl::detail

// The parser with its fast steps switched on or off. The fast steps take
// the common hosts and paths in one go; switched off, every host and path
// goes through the full steps. Both must give the same result for every
// input, which the tests and the fuzzer check.
#pragma once

#include <string_view>

#include <kavel/result.h>
#include <weburl/url.h>

namespace weburl::detail {

enum class FastSteps : bool { off, on };

kavel::Result<Url, ParseError> parse(std::string_view input, FastSteps fast_steps);

}  // namespace weburl::detail

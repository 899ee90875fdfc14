// Hosts: domains (through IDNA), IPv4 and IPv6 addresses for the special
// schemes; opaque hosts for the others.
#pragma once

#include <string>
#include <string_view>

#include "step.h"

namespace weburl::detail {

// Appends the serialised host parsed from `raw`, the authority's host text.
// `special` selects domain parsing; `raw` must then be non-empty.
Step append_host(std::string& out, std::string_view raw, bool special);

}  // namespace weburl::detail

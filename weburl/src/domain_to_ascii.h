// Domain to ASCII: IDNA (UTS #46) processing of a percent-decoded domain,
// with the options browsers use: no hyphen or DNS length checks, no STD3
// rules, non-transitional, bidi and joiner checks on.
#pragma once

#include <string>
#include <string_view>

namespace weburl::detail {

// Appends the lower-case ASCII form to `out`; false (with `out` unchanged)
// when the domain is not valid. Forbidden domain code points are not checked.
bool append_domain_to_ascii(std::string& out, std::string_view domain);

}  // namespace weburl::detail

// Hosts: domains (through IDNA), IPv4 and IPv6 addresses for the special
// schemes; opaque hosts for the others.
#pragma once

#include <string>
#include <string_view>

#include "byte_block.h"
#include "step.h"

namespace weburl::detail {

// The fast step for the common domain of a special scheme: ASCII letters,
// digits, '-', '_' and '.' only, no "--" (so no punycode label), and a last
// label that does not start with a digit (so it cannot be read as IPv4).
// Such a domain needs no decoding, no IDNA mapping and no address parsing,
// only lower-casing. Appends it and answers true; answers false, with `out`
// unchanged, for every other host, which append_host then parses in full.
// `raw` must lie in the reader's buffer.
bool append_plain_domain(std::string& out, const byte_block::Reader& reader, std::string_view raw);

// Appends the serialised host parsed from `raw`, the authority's host text.
// `special` selects domain parsing; `raw` must then be non-empty.
Step append_host(std::string& out, std::string_view raw, bool special);

}  // namespace weburl::detail

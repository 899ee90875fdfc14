// Hosts: domains (through IDNA), IPv4 and IPv6 addresses for the special
// schemes; opaque hosts for the others.
#pragma once

#include <string>
#include <string_view>

#include "byte_block.h"
#include "scan.h"
#include "step.h"

namespace weburl::detail {

// The fast step for the common authority of a special scheme: a plain
// domain, perhaps a ':' and a port of digits, up to the '/' or '\' that ends
// it or the end of `text`. A plain domain holds ASCII letters, digits, '-',
// '_' and '.' only, no "--" (so no punycode label), and a last label that
// does not start with a digit (so it is no IPv4 address): it needs no
// decoding, no IDNA mapping and no address parsing, only lower-casing. Every
// other authority gets false, and the full steps split and parse it.
// `text` must lie in the reader's buffer.
struct PlainAuthority {
    AuthorityParts parts;  // without credentials
    bool upper_case;       // the domain has capitals
};
bool find_plain_authority(const byte_block::Reader& reader, std::string_view text, PlainAuthority& plain);

// Appends a domain that find_plain_authority found, lower-cased.
void append_lowered_domain(std::string& out, std::string_view domain);

// Appends the serialised host parsed from `raw`, the authority's host text.
// `special` selects domain parsing; `raw` must then be non-empty.
Step append_host(std::string& out, std::string_view raw, bool special);

}  // namespace weburl::detail

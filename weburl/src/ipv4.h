// IPv4 hosts in every form that browsers accept: one to four parts, each
// decimal, octal ("0" prefix) or hexadecimal ("0x" prefix), the last part
// filling the remaining bytes ("1.65535" is 1.0.255.255).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace weburl::detail {

// Whether a domain ends in a number and so must be read as IPv4 (or fail).
bool ends_in_number(std::string_view domain);

// The address, or none when `text` is not a valid IPv4 host.
std::optional<uint32_t> parse_ipv4(std::string_view text);

// Appends the dotted-decimal form.
void append_ipv4(std::string& out, uint32_t address);

}  // namespace weburl::detail

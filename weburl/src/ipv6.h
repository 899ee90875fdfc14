// IPv6 hosts: "::" compression and an embedded dotted IPv4 tail on input;
// the shortest form (first longest zero run compressed, lower-case hex) on output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace weburl::detail {

using Ipv6Address = std::array<uint16_t, 8>;

// `text` is the part between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::string_view text);

// Appends the address without brackets.
void append_ipv6(std::string& out, const Ipv6Address& address);

}  // namespace weburl::detail

// The hand-off address: the platform's page that turns a one-time ticket
// into the page's session and then goes on to a path on the same site.
#pragma once

#include <string>
#include <string_view>

namespace kavel::signin {

// base + "/api/sso/session?ticket=" + encoded ticket + "&next=" + encoded path.
std::string session_url(std::string_view platform_base_url, std::string_view ticket, std::string_view next_path);

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string encode_query_component(std::string_view text);

// What follows the host of `address`, always starting with a single "/".
std::string safe_next_path(std::string_view address);

}  // namespace kavel::signin

#include <shared_signin/handoff_url.h>

#include <kavel/text.h>

#include "text.h"

namespace kavel::signin {

std::string encode_query_component(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (detail::is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string session_url(std::string_view platform_base_url, std::string_view ticket, std::string_view next_path) {
    return std::string(platform_base_url) + "/api/sso/session?ticket=" + encode_query_component(ticket) +
           "&next=" + encode_query_component(next_path);
}

std::string safe_next_path(std::string_view address) {
    std::string_view text = kavel::trim_white_space(address);
    if (auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) text.remove_prefix(scheme_end + 3);
    // Whatever comes before the first of these is a host (or taken as one).
    auto start = text.find_first_of("/?#");
    if (start == std::string_view::npos) return "/";
    std::string result = text[start] == '/' ? std::string(text.substr(start)) : "/" + std::string(text.substr(start));
    // A single leading "/" keeps the path on the host serving the hand-off.
    std::size_t slashes = 0;
    while (slashes + 1 < result.size() && result[slashes] == '/' && result[slashes + 1] == '/') ++slashes;
    return result.substr(slashes);
}

}  // namespace kavel::signin

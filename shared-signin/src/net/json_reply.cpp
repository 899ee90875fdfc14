#include <nlohmann/json.hpp>

#include <shared_signin/platform_client.h>
#include "text.h"

namespace kavel::signin {

const char* net_error_word(NetError error) {
    switch (error) {
        case NetError::refused: return "refused";
        case NetError::unavailable: return "unavailable";
        case NetError::bad_reply: return "bad-reply";
    }
    return "unavailable";
}

Result<nlohmann::json, NetError> read_json_response(const HttpReply& reply) {
    if (reply.status == 401 || reply.status == 403) return Err{NetError::refused};
    if (reply.status < 200 || reply.status > 299) return Err{NetError::unavailable};
    if (!reply.body_complete) return Err{NetError::bad_reply};
    // Refused the way the record reader refuses them.
    if (detail::has_bom_or_nul(reply.body)) return Err{NetError::bad_reply};
    auto value = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return Err{NetError::bad_reply};
    return value;
}

std::string request_body(const nlohmann::json::object_t& members) {
    // object_t is a std::map: iteration is in ascending byte order of the keys.
    try {
        return nlohmann::json(members).dump();
    } catch (const nlohmann::json::exception&) {
        return {};  // a text that is not UTF-8 cannot go out as JSON
    }
}

}  // namespace kavel::signin

// The platform's single-sign-on and authentication requests.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <kavel/result.h>
#include <shared_signin/http_client.h>

namespace kavel::signin {

// Why a request failed; carries no text.
enum class NetError {
    refused,      // 401 or 403
    unavailable,  // not sent, no reply, time-out, another non-2xx status
    bad_reply,    // a 2xx whose body is unreadable, not JSON, or lacks a field
};
const char* net_error_word(NetError error);

struct ClientSession {
    std::string user_id;
    std::string token;
    std::string refresh_token;
};

struct RefreshedTokens {
    std::string access_token;
    std::string refresh_token;
};

// 401/403 refused, other non-2xx unavailable, else the body as JSON.
Result<nlohmann::json, NetError> read_json_response(const HttpReply& reply);

// Compact JSON object with the members in ascending byte order of their keys.
std::string request_body(const nlohmann::json::object_t& members);

Result<std::string, NetError> request_ticket(HttpClient& client, std::string_view access_token);
Result<ClientSession, NetError> redeem_client_session(HttpClient& client, std::string_view ticket);
Result<RefreshedTokens, NetError> refresh_session(HttpClient& client, std::string_view refresh_token);
// Revokes the token's sessions everywhere; nobody reads the outcome.
void send_logout(HttpClient& client, std::string_view refresh_token);

inline constexpr std::size_t kMinTicketBytes = 16;

}  // namespace kavel::signin

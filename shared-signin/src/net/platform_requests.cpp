/*
 * Carries out the sign-in requests: trades an access token for a ticket, a ticket for a session
 * and a refresh token for new tokens, and sends the logout. The first three go through post, which
 * yields parsed JSON or a NetError, and then pick string members out of it; a missing or mistyped
 * one turns the whole reply into bad_reply. The logout posts directly and reports nothing to its
 * caller.
 */
#include <nlohmann/json.hpp>

#include <shared_signin/platform_client.h>

namespace kavel::signin {
namespace {

using json = nlohmann::json;

// Posts the body and reads the reply; sending failures are "unavailable".
Result<json, NetError> post(HttpClient& client, std::string_view path, const json::object_t& members,
                            const std::vector<HttpHeader>& headers = {}) {
    std::string body = request_body(members);
    // Empty can only mean that serialising failed, on text that is not UTF-8: even an object
    // without members would give "{}".
    if (body.empty()) return Err{NetError::unavailable};
    auto reply = client.post_json(path, body, headers);
    if (!reply) return Err{NetError::unavailable};
    return read_json_response(std::move(reply).value());
}

// A member of an object reply; a reply that is not an object has none.
const json* member(const json& value, const char* name) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
}

// The pointer reaches into value, so it is good only while that json lives unchanged; the callers
// copy the string into their result.
const std::string* string_member(const json& value, const char* name) {
    const json* m = member(value, name);
    return m && m->is_string() ? m->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

Result<std::string, NetError> request_ticket(HttpClient& client, std::string_view access_token) {
    std::string authorization = "Bearer " + std::string(access_token);
    // Checked before anything is sent: a token with a line break in it, for example, ends here as
    // unavailable.
    if (!is_valid_header_value(authorization)) return Err{NetError::unavailable};
    KAVEL_TRY(json reply, post(client, "/api/sso/ticket", {{"panel", "pemi-desktop"}},
                               {{"Authorization", std::move(authorization)}}));
    const std::string* ticket = string_member(reply, "ticket");
    if (!ticket || ticket->size() < kMinTicketBytes) return Err{NetError::bad_reply};
    return *ticket;
}

Result<ClientSession, NetError> redeem_client_session(HttpClient& client, std::string_view ticket) {
    KAVEL_TRY(json reply, post(client, "/api/sso/client-session", {{"ticket", std::string(ticket)}}));
    const json* user = member(reply, "user");
    // A user that is not an object, such as a plain string, has no members, so id is null then
    // too.
    const std::string* id = user ? string_member(*user, "id") : nullptr;
    if (!id || id->empty()) return Err{NetError::bad_reply};
    const std::string* token = string_member(reply, "token");
    if (!token) return Err{NetError::bad_reply};
    const std::string* refresh = string_member(reply, "refreshToken");
    if (!refresh) return Err{NetError::bad_reply};
    return ClientSession{*id, *token, *refresh};
}

Result<RefreshedTokens, NetError> refresh_session(HttpClient& client, std::string_view refresh_token) {
    KAVEL_TRY(json reply, post(client, "/api/auth/refresh", {{"refreshToken", std::string(refresh_token)}}));
    const std::string* token = string_member(reply, "token");
    if (!token) return Err{NetError::bad_reply};
    // Both tokens are required: a reply with a token but no refreshToken is refused as a whole.
    const std::string* refresh = string_member(reply, "refreshToken");
    if (!refresh) return Err{NetError::bad_reply};
    return RefreshedTokens{*token, *refresh};
}

void send_logout(HttpClient& client, std::string_view refresh_token) {
    std::string body = request_body({{"everywhere", true}, {"refreshToken", std::string(refresh_token)}});
    // A refresh token that is not UTF-8 gives an empty body, and then no request is made.
    if (body.empty()) return;
    // Nobody reads the reply, so its body is not waited for while the device lock is held.
    (void)client.post_json("/api/auth/logout", body, {}, ReplyBody::discard);
}

}  // namespace kavel::signin

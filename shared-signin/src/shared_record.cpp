#include <shared_signin/shared_record.h>

#include <nlohmann/json.hpp>

#include <kavel/json_text.h>
#include <shared_signin/clock.h>
#include "text.h"

namespace kavel::signin {
namespace {

bool is_token_byte(unsigned char c) {
    switch (c) {
        case '+':
        case '-':
        case '.':
        case '/':
        case '=':
        case '_':
        case '~': return true;
        default: return detail::is_ascii_alnum(c);
    }
}

std::string json_string(const std::string& text) {
    // Valid records hold only ASCII that needs no escaping; dump escapes the rest.
    return kavel::json_text(nlohmann::json(text));
}

}  // namespace

bool has_bad_token_char(std::string_view text) {
    for (unsigned char c : text)
        if (!is_token_byte(c)) return true;
    return false;
}

bool is_valid_user_id(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (unsigned char c : text)
        if (!detail::is_ascii_alnum(c) && c != '_' && c != '-') return false;
    return true;
}

bool is_valid_refresh_token(std::string_view text) {
    return text.size() >= 16 && text.size() <= 4096 && !has_bad_token_char(text);
}

bool is_valid_record(const SharedRecord& record) {
    return record.v == 1 && is_valid_user_id(record.user_id) && is_valid_refresh_token(record.refresh_token);
}

std::optional<SharedRecord> make_shared_record(std::string_view user_id, std::string_view refresh_token) {
    if (!is_valid_user_id(user_id) || !is_valid_refresh_token(refresh_token)) return std::nullopt;
    return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_millis()};
}

std::string shared_record_to_json(const SharedRecord& record) {
    return "{\"v\":" + std::to_string(record.v) + ",\"user_id\":" + json_string(record.user_id) +
           ",\"refresh_token\":" + json_string(record.refresh_token) +
           ",\"updated_at\":" + std::to_string(record.updated_at) + "}";
}

}  // namespace kavel::signin

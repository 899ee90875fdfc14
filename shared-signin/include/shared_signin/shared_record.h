// SharedRecord: the one thing the shared sign-in persists, and its JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavel::signin {

struct SharedRecord {
    std::uint8_t v = 1;
    std::string user_id;
    std::string refresh_token;
    std::int64_t updated_at = 0;
};

// True when a byte is outside A-Z a-z 0-9 + - . / = _ ~ (empty: false).
bool has_bad_token_char(std::string_view text);

// 1 to 64 bytes of A-Z a-z 0-9 _ -.
bool is_valid_user_id(std::string_view text);
// 16 to 4096 bytes, no bad token character.
bool is_valid_refresh_token(std::string_view text);
// v is 1 and both texts meet their rules.
bool is_valid_record(const SharedRecord& record);

// A valid record stamped with now_millis, or nothing when a text breaks the
// rules. The texts are copied unchanged.
std::optional<SharedRecord> make_shared_record(std::string_view user_id, std::string_view refresh_token);

// Compact JSON, keys "v", "user_id", "refresh_token", "updated_at" in order.
std::string shared_record_to_json(const SharedRecord& record);

// The strict reader: the stored text to a valid record, or nothing for an
// invalid text or an invalid record (the two are not told apart).
std::optional<SharedRecord> parse_shared_record(std::string_view text);

}  // namespace kavel::signin

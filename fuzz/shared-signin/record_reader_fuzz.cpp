// Fuzzes the strict reader of the stored record text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include <shared_signin/shared_record.h>

using namespace kavel::signin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto record = parse_shared_record(text);
    if (!record) return 0;
    // Only valid records leave the reader...
    if (!is_valid_record(*record)) std::abort();
    // ...only from text that is JSON at all...
    if (!nlohmann::json::accept(text)) std::abort();
    // ...and what it read survives our own writer unchanged.
    auto again = parse_shared_record(shared_record_to_json(*record));
    if (!again || again->user_id != record->user_id || again->refresh_token != record->refresh_token ||
        again->updated_at != record->updated_at || again->v != record->v)
        std::abort();
    return 0;
}

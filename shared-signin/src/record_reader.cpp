// The strict reader of the stored record text. A SAX handler sees every
// value as the parser meets it, so duplicate keys, integer-only fields and
// the array form are decided on the tokens themselves, not on a DOM that
// would already have merged duplicates or turned 1.0 into a number.
#include <cstdint>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include <shared_signin/shared_record.h>
#include "text.h"

namespace kavel::signin {
namespace {

using json = nlohmann::json;

enum class Field { v, user_id, refresh_token, updated_at, skipped };

class RecordSax final : public nlohmann::json_sax<json> {
public:
    SharedRecord record;
    bool have_v = false, have_user = false, have_token = false;
    std::size_t array_elements = 0;
    bool is_array = false;

    bool null() override { return scalar_wrong_type(); }
    bool boolean(bool) override { return scalar_wrong_type(); }
    bool number_float(number_float_t, const string_t&) override { return scalar_wrong_type(); }
    bool binary(binary_t&) override { return scalar_wrong_type(); }

    bool number_integer(number_integer_t value) override { return integer(value < 0, value, 0); }
    bool number_unsigned(number_unsigned_t value) override { return integer(false, 0, value); }

    bool string(string_t& value) override {
        Field field;
        if (!next_field(field)) return false;
        switch (field) {
            case Field::skipped: return true;
            case Field::user_id:
                record.user_id = std::move(value);
                have_user = true;
                return true;
            case Field::refresh_token:
                record.refresh_token = std::move(value);
                have_token = true;
                return true;
            default: return false;
        }
    }

    bool start_object(std::size_t) override { return open_container(false); }
    bool start_array(std::size_t) override { return open_container(true); }
    bool end_object() override { return close_container(); }
    bool end_array() override { return close_container(); }

    bool key(string_t& name) override {
        if (depth_ != 1) return true;  // keys inside a skipped value
        if (!seen_keys_.insert(name).second) return false;
        if (name == "v")
            pending_ = Field::v;
        else if (name == "user_id")
            pending_ = Field::user_id;
        else if (name == "refresh_token")
            pending_ = Field::refresh_token;
        else if (name == "updated_at")
            pending_ = Field::updated_at;
        else
            pending_ = Field::skipped;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool complete() const {
        if (!have_v || !have_user || !have_token) return false;
        return !is_array || array_elements == 3 || array_elements == 4;
    }

private:
    std::size_t depth_ = 0;       // containers open, the top-level one included
    std::size_t skip_depth_ = 0;  // depth at which a skipped value started; 0: none
    Field pending_ = Field::skipped;
    std::set<std::string> seen_keys_;

    bool skipping() const { return skip_depth_ != 0; }

    // The field that the next value at the top level fills.
    bool next_field(Field& field) {
        if (skipping()) {
            field = Field::skipped;
            return true;
        }
        if (depth_ != 1) return false;  // a bare scalar is not a record
        if (!is_array) {
            field = pending_;
            return true;
        }
        static constexpr Field order[] = {Field::v, Field::user_id, Field::refresh_token, Field::updated_at};
        if (array_elements >= 4) return false;
        field = order[array_elements++];
        return true;
    }

    bool scalar_wrong_type() {
        Field field;
        return next_field(field) && field == Field::skipped;
    }

    bool integer(bool negative, std::int64_t signed_value, std::uint64_t unsigned_value) {
        Field field;
        if (!next_field(field)) return false;
        switch (field) {
            case Field::skipped: return true;
            case Field::v:
                if (negative || unsigned_value > 255) return false;
                record.v = static_cast<std::uint8_t>(unsigned_value);
                have_v = true;
                return true;
            case Field::updated_at:
                if (negative)
                    record.updated_at = signed_value;
                else if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return false;
                else
                    record.updated_at = static_cast<std::int64_t>(unsigned_value);
                return true;
            default: return false;
        }
    }

    bool open_container(bool array) {
        if (depth_ == 0) {
            is_array = array;
            depth_ = 1;
            return true;
        }
        Field field;
        if (!next_field(field) || field != Field::skipped) return false;
        ++depth_;
        if (!skipping()) skip_depth_ = depth_;
        return true;
    }

    bool close_container() {
        if (skip_depth_ == depth_) skip_depth_ = 0;
        --depth_;
        return true;
    }
};

}  // namespace

std::optional<SharedRecord> parse_shared_record(std::string_view text) {
    if (detail::has_bom_or_nul(text)) return std::nullopt;
    RecordSax sax;
    bool parsed = json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, true);
    if (!parsed || !sax.complete() || !is_valid_record(sax.record)) return std::nullopt;
    return sax.record;
}

}  // namespace kavel::signin

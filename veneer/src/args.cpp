/*
 * Reads typed arguments out of a call's payload and turns unfit ones into rejection texts.
 * member_of finds the raw member, and the readers build on it directly or through a helper,
 * checking the type before they convert. Each step passes a failure straight up, so the first
 * problem found is the one reported. The optional readers treat null like an absent key, while the
 * required ones reject both, though not always with the same text.
 */
#include <veneer/args.h>

#include <kavel/json_text.h>

namespace veneer::args {

namespace {

std::string missing(const Invoke& call, std::string_view key) {
    return rejection(call, key, "command " + call.command + " missing required key " + std::string(key));
}

// The member of `key` as the payload has it, null included; none when
// absent. An error when the payload is raw bytes.
Arg<const Json*> member_of(const Invoke& call, std::string_view key) {
    const auto* json = std::get_if<Json>(&call.payload);
    if (!json)
        return kavel::fail(rejection(call, key,
                                     "command " + call.command + " expected a value for key " + std::string(key) +
                                         " but the IPC call used a bytes payload"));
    if (!json->is_object()) return nullptr;  // not an object: no members
    auto it = json->find(key);
    // The pointer leads into the call's own payload, so it holds only while that payload is alive
    // and unchanged.
    return it == json->end() ? nullptr : &*it;
}

// A member that is there and not null, or the missing-key rejection.
Arg<const Json*> required_member(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* member, optional_member(call, key));
    if (!member) return kavel::fail(missing(call, key));
    return member;
}

// How a JSON reader names a value it did not expect.
std::string unexpected(const Json& value) {
    // Run only by the cases that print the value, so a large array or object is never written out
    // just for an error text.
    auto text = [&] { return kavel::json_text(value); };
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean `" + text() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + text() + "`";
        case Json::value_t::number_float: return "floating point `" + text() + "`";
        // No backticks here, since the JSON text of a string already brings its own quotes.
        case Json::value_t::string: return "string " + text();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "a value";
    }
}

std::string invalid_type(const Invoke& call, std::string_view key, const Json& value, std::string_view expected) {
    return rejection(call, key, "invalid type: " + unexpected(value) + ", expected " + std::string(expected));
}

// A present value of an optional argument, or `missing` when there is none.
template <class T>
Arg<T> required(const Invoke& call, std::string_view key, Arg<std::optional<T>> optional) {
    // Two layers are unwrapped: an error, such as a wrong type, passes through as it is, and an
    // empty optional becomes the missing-key rejection.
    KAVEL_TRY(std::optional<T> value, std::move(optional));
    if (!value) return kavel::fail(missing(call, key));
    return *std::move(value);
}

}  // namespace

namespace {

// The member of `key` when it is present and a JSON string.
Arg<const Json*> required_string(const Invoke& call, std::string_view key) {
    // Null counts as present here, so it is reported as a wrong type ("invalid type: null,
    // expected a string") and not as a missing key.
    KAVEL_TRY(const Json* value, member_of(call, key));
    if (!value) return kavel::fail(missing(call, key));
    if (!value->is_string()) return kavel::fail(invalid_type(call, key, *value, "a string"));
    return value;
}

}  // namespace

// For key "id", command "open" and detail "x" the text is: invalid args `id` for command `open`: x
std::string rejection(std::string_view key, std::string_view command, std::string_view detail) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(detail);
    return text;
}

// Mind the order: this overload takes the key second, while the one above takes it first, ahead of
// the command.
std::string rejection(const Invoke& call, std::string_view key, std::string_view detail) {
    return rejection(key, call.command, detail);
}

Arg<std::string> required_text(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* value, required_string(call, key));
    return value->get<std::string>();
}

// Moves the string out instead of copying it, which suits long texts. The key stays in the payload
// with a moved-from string, so a later read of it would still succeed but with unreliable content.
Arg<std::string> take_required_text(Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* value, required_string(call, key));
    // The member lives in the call's own payload, which the call lets us change.
    return std::move(const_cast<Json*>(value)->get_ref<std::string&>());
}

Arg<std::optional<std::string>> optional_text(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* value, member_of(call, key));
    if (!value || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return kavel::fail(invalid_type(call, key, *value, "a string"));
    return std::optional(value->get<std::string>());
}

Arg<std::optional<double>> optional_number(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* value, member_of(call, key));
    if (!value || value->is_null()) return std::optional<double>();
    // Integers pass as well: 5 reads as 5.0, and one beyond 2^53 may be rounded.
    if (!value->is_number()) return kavel::fail(invalid_type(call, key, *value, "f64"));
    return std::optional(value->get<double>());
}

Arg<double> required_number(const Invoke& call, std::string_view key) {
    return required(call, key, optional_number(call, key));
}

Arg<std::optional<std::uint64_t>> optional_u64(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* value, member_of(call, key));
    if (!value || value->is_null()) return std::optional<std::uint64_t>();
    // Must come before the signed test, which also accepts unsigned values: 2^63 read as a signed
    // number would turn negative and be rejected.
    if (value->is_number_unsigned()) return std::optional(value->get<std::uint64_t>());
    if (value->is_number_integer()) {
        // Built in code rather than parsed, a non-negative integer may be signed.
        auto number = value->get<std::int64_t>();
        if (number < 0)
            return kavel::fail(rejection(call, key, "invalid value: " + unexpected(*value) + ", expected u64"));
        return std::optional(static_cast<std::uint64_t>(number));
    }
    // Floating point numbers end up here even when whole, so 3.0 is refused where 3 is accepted.
    return kavel::fail(invalid_type(call, key, *value, "u64"));
}

Arg<std::uint64_t> required_u64(const Invoke& call, std::string_view key) {
    return required(call, key, optional_u64(call, key));
}

Arg<bool> required_bool(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* value, member_of(call, key));
    if (!value) return kavel::fail(missing(call, key));
    if (!value->is_boolean()) return kavel::fail(invalid_type(call, key, *value, "a boolean"));
    return value->get<bool>();
}

Arg<std::optional<bool>> optional_bool(const Invoke& call, std::string_view key) {
    // Null has to be sorted out first, because required_bool would reject it as a wrong type. A
    // present value then gets its type check there.
    KAVEL_TRY(const Json* member, optional_member(call, key));
    if (!member) return std::optional<bool>();
    KAVEL_TRY(bool value, required_bool(call, key));
    return std::optional(value);
}

Arg<std::vector<std::string>> required_text_list(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* list, required_member(call, key));
    std::vector<std::string> out;
    if (list->is_array()) {
        for (const Json& item : *list) {
            // Stopping early leaves out shorter than the list, which the size comparison below
            // detects. ["a", 1, "b"] stops with one item against three and is rejected, while an
            // empty list compares 0 with 0 and passes.
            if (!item.is_string()) break;
            out.push_back(item.get<std::string>());
        }
        if (out.size() == list->size()) return out;
    }
    return kavel::fail(rejection(call, key, "invalid type, expected a sequence of strings"));
}

Arg<std::vector<std::uint8_t>> required_byte_list(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* list, required_member(call, key));
    std::vector<std::uint8_t> out;
    if (list->is_array()) {
        out.reserve(list->size());
        for (const Json& item : *list) {
            // The range is tested before the cast, which would otherwise turn 256 into 0. An
            // unsigned value too large for int64 comes out negative and fails too, and 1.0 is
            // refused because it is not an integer.
            if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255) break;
            out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
        }
        if (out.size() == list->size()) return out;
    }
    return kavel::fail(rejection(call, key, "invalid type, expected a sequence of u8"));
}

// Folds null into absence, so a caller has one case to test. The pointer is borrowed from the
// payload.
Arg<const Json*> optional_member(const Invoke& call, std::string_view key) {
    KAVEL_TRY(const Json* member, member_of(call, key));
    return member && !member->is_null() ? member : nullptr;
}

}  // namespace veneer::args

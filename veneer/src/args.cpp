#include <veneer/args.h>

namespace veneer::args {

namespace {

// The member of `key`, or none; an error when the payload is raw bytes.
using Member = kavel::Result<const Json*, std::string>;

std::string rejection(const Invoke& call, std::string_view key, const std::string& detail) {
    return "invalid args `" + std::string(key) + "` for command `" + call.command + "`: " + detail;
}

Member member_of(const Invoke& call, std::string_view key) {
    const auto* json = std::get_if<Json>(&call.payload);
    if (!json)
        return kavel::fail(rejection(call, key,
                                     "command " + call.command + " expected a value for key " + std::string(key) +
                                         " but the IPC call used a bytes payload"));
    if (!json->is_object()) return nullptr;  // not an object: no members
    auto it = json->find(key);
    return it == json->end() ? nullptr : &*it;
}

std::string missing(const Invoke& call, std::string_view key) {
    return rejection(call, key, "command " + call.command + " missing required key " + std::string(key));
}

// How a JSON reader names a value it did not expect.
std::string unexpected(const Json& value) {
    auto text = [&] { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean `" + text() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + text() + "`";
        case Json::value_t::number_float: return "floating point `" + text() + "`";
        case Json::value_t::string: return "string " + text();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "a value";
    }
}

std::string invalid_type(const Invoke& call, std::string_view key, const Json& value, std::string_view expected) {
    return rejection(call, key, "invalid type: " + unexpected(value) + ", expected " + std::string(expected));
}

}  // namespace

namespace {

// The member of `key` when it is present and a JSON string.
Member required_string(const Invoke& call, std::string_view key) {
    auto found = member_of(call, key);
    if (!found) return found;
    const Json* value = found.value();
    if (!value) return kavel::fail(missing(call, key));
    if (!value->is_string()) return kavel::fail(invalid_type(call, key, *value, "a string"));
    return value;
}

}  // namespace

Arg<std::string> required_text(const Invoke& call, std::string_view key) {
    auto found = required_string(call, key);
    if (!found) return kavel::fail(std::move(found).error());
    return found.value()->get<std::string>();
}

Arg<std::string> take_required_text(Invoke& call, std::string_view key) {
    auto found = required_string(call, key);
    if (!found) return kavel::fail(std::move(found).error());
    // The member lives in the call's own payload, which the call lets us change.
    return std::move(const_cast<Json*>(found.value())->get_ref<std::string&>());
}

Arg<std::optional<std::string>> optional_text(const Invoke& call, std::string_view key) {
    auto found = member_of(call, key);
    if (!found) return kavel::fail(std::move(found).error());
    const Json* value = found.value();
    if (!value || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return kavel::fail(invalid_type(call, key, *value, "a string"));
    return std::optional(value->get<std::string>());
}

Arg<std::optional<double>> optional_number(const Invoke& call, std::string_view key) {
    auto found = member_of(call, key);
    if (!found) return kavel::fail(std::move(found).error());
    const Json* value = found.value();
    if (!value || value->is_null()) return std::optional<double>();
    if (!value->is_number()) return kavel::fail(invalid_type(call, key, *value, "f64"));
    return std::optional(value->get<double>());
}

Arg<std::optional<std::uint64_t>> optional_u64(const Invoke& call, std::string_view key) {
    auto found = member_of(call, key);
    if (!found) return kavel::fail(std::move(found).error());
    const Json* value = found.value();
    if (!value || value->is_null()) return std::optional<std::uint64_t>();
    if (value->is_number_unsigned()) return std::optional(value->get<std::uint64_t>());
    if (value->is_number_integer()) {
        // Built in code rather than parsed, a non-negative integer may be signed.
        auto number = value->get<std::int64_t>();
        if (number < 0)
            return kavel::fail(rejection(call, key, "invalid value: " + unexpected(*value) + ", expected u64"));
        return std::optional(static_cast<std::uint64_t>(number));
    }
    return kavel::fail(invalid_type(call, key, *value, "u64"));
}

Arg<bool> required_bool(const Invoke& call, std::string_view key) {
    auto found = member_of(call, key);
    if (!found) return kavel::fail(std::move(found).error());
    const Json* value = found.value();
    if (!value) return kavel::fail(missing(call, key));
    if (!value->is_boolean()) return kavel::fail(invalid_type(call, key, *value, "a boolean"));
    return value->get<bool>();
}

}  // namespace veneer::args

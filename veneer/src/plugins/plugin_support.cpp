#include "plugin_support.h"

#include "../app_state.h"
#include "../window_state.h"

namespace veneer::detail {

bool CommandPlugin::handle(std::string_view command, Invoke& call, AppHandle& app) {
    auto it = commands_.find(command);
    if (it == commands_.end()) return false;
    call.responder.answer(it->second(call, app));
    return true;
}

std::string arg_error(const Invoke& call, std::string_view key, std::string_view detail) {
    return "invalid args `" + std::string(key) + "` for command `" + call.command + "`: " + std::string(detail);
}

namespace {

std::string missing(const Invoke& call, std::string_view key) {
    return arg_error(call, key, "command " + call.command + " missing required key " + std::string(key));
}

// A present member, or the missing-key rejection.
args::Arg<const Json*> required_member(const Invoke& call, std::string_view key) {
    auto member = optional_member(call, key);
    if (member && !*member) return kavel::fail(missing(call, key));
    return member;
}

}  // namespace

args::Arg<const Json*> optional_member(const Invoke& call, std::string_view key) {
    const auto* json = std::get_if<Json>(&call.payload);
    if (!json)
        return kavel::fail(arg_error(call, key,
                                     "command " + call.command + " expected a value for key " + std::string(key) +
                                         " but the IPC call used a bytes payload"));
    if (!json->is_object()) return nullptr;
    auto it = json->find(key);
    if (it == json->end() || it->is_null()) return nullptr;
    return &*it;
}

args::Arg<std::uint64_t> required_u64(const Invoke& call, std::string_view key) {
    auto value = args::optional_u64(call, key);
    if (!value) return kavel::fail(value.error());
    if (!*value) return kavel::fail(missing(call, key));
    return **value;
}

args::Arg<double> required_number(const Invoke& call, std::string_view key) {
    auto value = args::optional_number(call, key);
    if (!value) return kavel::fail(value.error());
    if (!*value) return kavel::fail(missing(call, key));
    return **value;
}

args::Arg<std::optional<bool>> optional_bool(const Invoke& call, std::string_view key) {
    auto member = optional_member(call, key);
    if (!member) return kavel::fail(member.error());
    if (!*member) return std::optional<bool>();
    auto value = args::required_bool(call, key);
    if (!value) return kavel::fail(value.error());
    return std::optional(*value);
}

args::Arg<std::vector<std::string>> required_text_list(const Invoke& call, std::string_view key) {
    auto member = required_member(call, key);
    if (!member) return kavel::fail(member.error());
    const Json& list = **member;
    std::vector<std::string> out;
    if (list.is_array()) {
        for (const Json& item : list) {
            if (!item.is_string()) break;
            out.push_back(item.get<std::string>());
        }
        if (out.size() == list.size()) return out;
    }
    return kavel::fail(arg_error(call, key, "invalid type, expected a sequence of strings"));
}

args::Arg<std::vector<std::uint8_t>> required_byte_list(const Invoke& call, std::string_view key) {
    auto member = required_member(call, key);
    if (!member) return kavel::fail(member.error());
    const Json& list = **member;
    std::vector<std::uint8_t> out;
    if (list.is_array()) {
        out.reserve(list.size());
        for (const Json& item : list) {
            if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255) break;
            out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
        }
        if (out.size() == list.size()) return out;
    }
    return kavel::fail(arg_error(call, key, "invalid type, expected a sequence of u8"));
}

std::shared_ptr<WindowState> calling_window(const Invoke& call, AppHandle& app) {
    // By identity: a window built later under the same label is another one.
    auto window = app.internals().find_window(call.window.label());
    return window && window->window && Window(window) == call.window ? window : nullptr;
}

args::Arg<std::shared_ptr<WindowState>> target_window(const Invoke& call, AppHandle& app) {
    auto label = args::optional_text(call, "label");
    if (!label) return kavel::fail(label.error());
    const std::string& wanted = label->value_or(call.window.label());
    auto window = app.internals().find_window(wanted);
    if (!window || !window->window) return kavel::fail(window_not_found(wanted));
    return window;
}

std::string window_not_found(std::string_view label) { return "window `" + std::string(label) + "` not found"; }

}  // namespace veneer::detail

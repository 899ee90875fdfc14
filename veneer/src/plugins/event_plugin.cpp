#include "plugins/core_plugins.h"
#include "plugins/plugin_support.h"

#include "app_state.h"
#include "event_hub.h"
#include "names.h"

namespace veneer::detail {

namespace {

// The event name of a call, checked by the rule of every name (names.h).
kavel::Result<std::string> event_name(const Invoke& call) {
    KAVEL_TRY(auto name, args::required_text(call, "event"));
    if (!is_valid_name(name))
        return kavel::fail("invalid event name `" + name +
                           "`: only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed");
    return name;
}

Json payload_of(const Invoke& call) {
    const auto* json = std::get_if<Json>(&call.payload);
    if (!json || !json->is_object()) return nullptr;
    auto it = json->find("payload");
    return it == json->end() ? Json(nullptr) : *it;
}

// "emit_to" names its target by label, or as {"label": ...}.
kavel::Result<std::string> target_label(const Invoke& call) {
    const auto* json = std::get_if<Json>(&call.payload);
    if (json && json->is_object()) {
        auto it = json->find("target");
        if (it != json->end()) {
            if (it->is_string()) return it->get<std::string>();
            if (it->is_object() && it->contains("label") && (*it)["label"].is_string())
                return (*it)["label"].get<std::string>();
        }
    }
    return kavel::fail(args::rejection("target", "emit_to", "expected a window label"));
}

}  // namespace

std::unique_ptr<Plugin> make_event_plugin() {
    std::map<std::string, Command, std::less<>> commands{
        {"listen",
         [](Invoke& call, AppHandle& app) -> Answer {
             KAVEL_TRY(auto event, event_name(call));
             KAVEL_TRY(auto id, args::required_u64(call, "handler"));
             state_of(app).events.listen_page(call.window.label(), event, id);
             return Json(id);
         }},
        {"unlisten",
         [](Invoke& call, AppHandle& app) -> Answer {
             KAVEL_TRY(auto event, event_name(call));
             KAVEL_TRY(auto id, args::required_u64(call, "eventId"));
             state_of(app).events.unlisten_page(call.window.label(), event, id);
             return Json(nullptr);
         }},
        {"emit",
         [](Invoke& call, AppHandle& app) -> Answer {
             KAVEL_TRY(auto event, event_name(call));
             app.emit(event, payload_of(call));
             return Json(nullptr);
         }},
        {"emit_to",
         [](Invoke& call, AppHandle& app) -> Answer {
             KAVEL_TRY(auto event, event_name(call));
             KAVEL_TRY(auto target, target_label(call));
             app.emit_to(target, event, payload_of(call));
             return Json(nullptr);
         }},
    };
    return std::make_unique<CommandPlugin>("event", std::move(commands));
}

}  // namespace veneer::detail

#include "event_plugin.h"

#include <veneer/app.h>
#include <veneer/args.h>

#include "../app_state.h"
#include "../event_hub.h"

namespace veneer::detail {

namespace {

// The event name of a call, checked like every event name.
kavel::Result<std::string> event_name(const Invoke& call) {
    auto name = args::required_text(call, "event");
    if (!name) return name;
    if (!is_valid_event_name(*name))
        return kavel::fail("invalid event name `" + *name +
                           "`: only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed");
    return name;
}

kavel::Result<std::uint64_t> handler_id(const Invoke& call, std::string_view key) {
    auto id = args::optional_u64(call, key);
    if (!id) return kavel::fail(id.error());
    if (!*id)
        return kavel::fail("invalid args `" + std::string(key) + "` for command `" + call.command + "`: command " +
                           call.command + " missing required key " + std::string(key));
    return **id;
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
    return kavel::fail("invalid args `target` for command `emit_to`: expected a window label");
}

class EventPlugin final : public Plugin {
public:
    std::string_view name() const override { return "event"; }

    bool handle(std::string_view command, Invoke& call, AppHandle& app) override {
        if (command == "listen") {
            auto event = event_name(call);
            if (!event) return call.responder.reject(event.error()), true;
            auto id = handler_id(call, "handler");
            if (!id) return call.responder.reject(id.error()), true;
            app.internals().events.listen_page(call.window.label(), *event, *id);
            call.responder.resolve(*id);
        } else if (command == "unlisten") {
            auto event = event_name(call);
            if (!event) return call.responder.reject(event.error()), true;
            auto id = handler_id(call, "eventId");
            if (!id) return call.responder.reject(id.error()), true;
            app.internals().events.unlisten_page(call.window.label(), *event, *id);
            call.responder.resolve(nullptr);
        } else if (command == "emit") {
            auto event = event_name(call);
            if (!event) return call.responder.reject(event.error()), true;
            app.emit(*event, payload_of(call));
            call.responder.resolve(nullptr);
        } else if (command == "emit_to") {
            auto event = event_name(call);
            if (!event) return call.responder.reject(event.error()), true;
            auto target = target_label(call);
            if (!target) return call.responder.reject(target.error()), true;
            app.emit_to(*target, *event, payload_of(call));
            call.responder.resolve(nullptr);
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }

}  // namespace veneer::detail

#include "events.h"

#include <kavel/json_text.h>

#include "app_state.h"
#include "scripts.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

void deliver_to_page(AppState& app, const EventHub::PageTarget& target, const std::string& event,
                     std::string_view payload) {
    auto window = app.find_window(target.webview);
    if (!window) return;
    // {"event", "handlers", "payload"}, with the payload's text put in as it
    // is so that its members keep their order.
    std::string message = R"({"event":)" + kavel::json_text(Json(event)) + R"(,"handlers":)" +
                          kavel::json_text(Json(target.handlers)) + R"(,"payload":)" + std::string(payload) + "}";
    // In the page's world, to api.js's dispatcher, which hands on only what
    // comes with the event key. Key and message travel as JS string literals;
    // JSON's quoting is valid JS.
    auto script = std::make_shared<std::string>("__veneerDeliver(" + kavel::json_text(Json(std::string(event_key()))) +
                                                "," + kavel::json_text(Json(message)) + ")");
    auto run = [window, script] {
        if (!window->webview) return;
        webkit_web_view_evaluate_javascript(window->webview, script->c_str(), gssize(script->size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    };
    app.main.run_or_post(run);
}

}  // namespace

void deliver_event(AppState& app, const std::string& event, std::string_view payload_json, const Json& payload,
                   const std::string* target) {
    for (const auto& page : app.events.page_targets(event, target)) deliver_to_page(app, page, event, payload_json);
    if (!target)
        for (const auto& listener : app.events.native_targets(event)) listener(payload);
}

void deliver_event(AppState& app, const std::string& event, const Json& payload, const std::string* target) {
    deliver_event(app, event, kavel::json_text(payload), payload, target);
}

}  // namespace veneer::detail

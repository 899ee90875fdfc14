#include "events.h"

#include "app_state.h"
#include "scripts.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

void deliver_to_page(AppState& app, const EventHub::PageTarget& target, const std::string& event,
                     const Json& payload) {
    auto window = app.find_window(target.webview);
    if (!window) return;
    Json message{{"event", event}, {"handlers", target.handlers}, {"payload", payload}};
    // The message travels as a JS string literal; JSON's quoting is valid JS.
    Json text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    auto script = std::make_shared<std::string>("__veneerDeliver(" +
                                                text.dump(-1, ' ', false, Json::error_handler_t::replace) + ")");
    auto run = [window, script] {
        if (!window->webview) return;
        webkit_web_view_evaluate_javascript(window->webview, script->c_str(), gssize(script->size()), kWorldName,
                                            nullptr, nullptr, nullptr, nullptr);
    };
    if (app.main.is_current())
        run();
    else
        app.main.post(run);
}

}  // namespace

void deliver_event(AppState& app, const std::string& event, const Json& payload, const std::string* target) {
    for (const auto& page : app.events.page_targets(event, target)) deliver_to_page(app, page, event, payload);
    if (!target)
        for (const auto& listener : app.events.native_targets(event)) listener(payload);
}

}  // namespace veneer::detail

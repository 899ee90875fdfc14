#include "ipc_channel.h"

#include <glib.h>

#include "app_state.h"
#include "router.h"
#include "scripts.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

// The WebKit side of one pending answer. Released on the main thread only.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void send(const std::string& text) {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

std::string encode_answer(const Answer& answer) {
    Json message = answer.ok() ? Json{{"ok", true}, {"value", answer.value()}}
                               : Json{{"ok", false}, {"error", answer.error()}};
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The sink of a call's responder: whichever thread answers, WebKit gets the
// answer on the main thread.
Responder::Sink reply_sink(AppState& app, std::shared_ptr<PendingReply> pending) {
    std::weak_ptr<AppState> weak_app = app.weak_from_this();
    return [weak_app, pending = std::move(pending)](Answer answer) mutable {
        auto app_state = weak_app.lock();
        if (!app_state) return;
        if (app_state->main.is_current()) {
            pending->send(encode_answer(answer));
            pending.reset();
            return;
        }
        auto text = std::make_shared<std::string>(encode_answer(answer));
        auto moved = std::move(pending);
        app_state->main.post([moved, text]() mutable { moved->send(*text); });
    };
}

kavel::Result<Payload> decode_payload(const Json& message) {
    auto raw = message.find("raw");
    auto payload = message.find("payload");
    if (payload == message.end()) return Payload(Json::object());
    if (raw == message.end() || !raw->is_boolean() || !raw->get<bool>()) return Payload(*payload);
    if (!payload->is_string()) return kavel::fail("invalid raw payload");
    gsize length = 0;
    guchar* data = g_base64_decode(payload->get_ref<const std::string&>().c_str(), &length);
    Bytes bytes(data, data + length);
    g_free(data);
    return Payload(std::move(bytes));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* weak_window = static_cast<std::weak_ptr<WindowState>*>(data);
    auto window = weak_window->lock();
    auto app = window ? window->app.lock() : nullptr;
    if (!window || !app || !window->webview) {
        webkit_script_message_reply_return_error_message(reply, "the window is closed");
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    Responder responder(reply_sink(*app, pending));

    char* text = jsc_value_to_string(value);
    Json message = Json::parse(text ? text : "", nullptr, false);
    g_free(text);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        responder.reject("invalid IPC message");
        return TRUE;
    }
    auto payload = decode_payload(message);
    if (!payload) {
        responder.reject(payload.error());
        return TRUE;
    }
    Invoke call{message["cmd"].get<std::string>(), std::move(payload).value(), Window(window), responder, {}};
    const char* uri = webkit_web_view_get_uri(window->webview);
    route_call(*app, std::move(call), uri ? uri : "");
    return TRUE;
}

}  // namespace

void connect_ipc_channel(WebKitUserContentManager* manager, const std::shared_ptr<WindowState>& window) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kWorldName);
    std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_message), new std::weak_ptr<WindowState>(window),
                          [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WindowState>*>(data); },
                          GConnectFlags(0));
}

}  // namespace veneer::detail

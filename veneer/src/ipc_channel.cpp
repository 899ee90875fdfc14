#include "ipc_channel.h"

#include <glib.h>
#include <sys/random.h>

#include <kavel/fatal.h>
#include <kavel/glib_ptr.h>

#include "app_state.h"
#include "ipc_message.h"
#include "router.h"
#include "scripts.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

JSCValue* to_js_value(JSCContext* context, const Json& value) {
    if (value.is_null()) return jsc_value_new_null(context);
    if (value.is_boolean()) return jsc_value_new_boolean(context, value.get<bool>());
    if (value.is_number_float()) return jsc_value_new_number(context, value.get<double>());
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return jsc_value_new_from_json(context, text.c_str());
}

// The WebKit side of one pending answer. Released on the main thread only.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : context(kavel::glib::new_ref(c)), reply(webkit_script_message_reply_ref(r)) {}

    // A value goes back as the JavaScript value itself, so the page neither
    // parses nor unwraps it; an error as WebKit's rejection with its text.
    void send(const Answer& answer) {
        if (!answer.ok()) {
            webkit_script_message_reply_return_error_message(reply.get(), answer.error().c_str());
            return;
        }
        kavel::glib::ObjectPtr<JSCValue> value(to_js_value(context.get(), answer.value()));
        webkit_script_message_reply_return_value(reply.get(), value.get());
    }

    // In this order, so that the reply goes before the context it was made in.
    kavel::glib::ObjectPtr<JSCContext> context;
    kavel::glib::Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply;
};

// The sink of a call's responder: whichever thread answers, WebKit gets the
// answer on the main thread.
Responder::Sink reply_sink(AppState& app, std::shared_ptr<PendingReply> pending) {
    std::weak_ptr<AppState> weak_app = app.weak_from_this();
    return [weak_app, pending = std::move(pending)](Answer answer) mutable {
        auto app_state = weak_app.lock();
        if (!app_state) return;
        if (app_state->main.is_current()) {
            pending->send(answer);
            pending.reset();
            return;
        }
        auto kept = std::make_shared<Answer>(std::move(answer));
        auto moved = std::move(pending);
        app_state->main.post([moved, kept]() mutable { moved->send(*kept); });
    };
}

std::string make_key() {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) kavel::fatal("veneer: no random bytes for the IPC key");
    std::string key;
    for (unsigned char b : bytes) {
        static constexpr char digits[] = "0123456789abcdef";
        key += digits[b >> 4];
        key += digits[b & 15];
    }
    return key;
}

// Compares in time that does not depend on where the first difference is.
bool starts_with_key(std::string_view text) {
    std::string_view key = ipc_key();
    if (text.size() < key.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(text[i] ^ key[i]);
    return diff == 0;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    // A message without the key comes from a frame or script that api.js did
    // not give it to: dropped before anything of it is read.
    kavel::glib::FreePtr<char> raw(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
    std::string_view text = raw ? raw.get() : "";
    if (!starts_with_key(text)) {
        webkit_script_message_reply_return_error_message(reply, kInvalidIpcMessage);
        return TRUE;
    }
    auto message = decode_ipc_message(text.substr(ipc_key().size()));
    raw.reset();

    auto* weak_window = static_cast<std::weak_ptr<WindowState>*>(data);
    auto window = weak_window->lock();
    auto app = window ? window->app.lock() : nullptr;
    if (!window || !app || !window->webview) {
        webkit_script_message_reply_return_error_message(reply, kWindowGone);
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    Responder responder(reply_sink(*app, pending));

    if (!message) {
        responder.reject(message.error());
        return TRUE;
    }
    Invoke call{std::move(message->command), std::move(message->payload), Window(window), responder, {}};
    route_call(*app, std::move(call), window->page.origin());
    return TRUE;
}

}  // namespace

std::string_view ipc_key() {
    static const std::string key = make_key();
    return key;
}

std::string_view keyed_api_script() {
    static const std::string text = [] {
        std::string script(api_script());
        constexpr std::string_view placeholder = "@VENEER_IPC_KEY@";
        auto at = script.find(placeholder);
        if (at != std::string::npos) script.replace(at, placeholder.size(), ipc_key());
        return script;
    }();
    return text;
}

void connect_ipc_channel(WebKitUserContentManager* manager, const std::shared_ptr<WindowState>& window) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_message), new std::weak_ptr<WindowState>(window),
                          [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WindowState>*>(data); },
                          GConnectFlags(0));
}

}  // namespace veneer::detail

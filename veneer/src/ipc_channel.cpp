#include "ipc_channel.h"

#include <glib.h>
#include <sys/random.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <kavel/fatal.h>
#include <kavel/glib_ptr.h>
#include <kavel/json_text.h>

#include "app_state.h"
#include "ipc_message.h"
#include "router.h"
#include "scripts.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

// Scalars and texts are made as JavaScript values directly; objects and
// arrays, and texts that are not plain UTF-8, go through JSON text.
JSCValue* to_js_value(JSCContext* context, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return jsc_value_new_null(context);
        case Json::value_t::boolean: return jsc_value_new_boolean(context, value.get<bool>());
        case Json::value_t::number_float: return jsc_value_new_number(context, value.get<double>());
        // The nearest double, as JSON.parse takes the integer's digits.
        case Json::value_t::number_integer:
            return jsc_value_new_number(context, static_cast<double>(value.get<std::int64_t>()));
        case Json::value_t::number_unsigned:
            return jsc_value_new_number(context, static_cast<double>(value.get<std::uint64_t>()));
        case Json::value_t::string: {
            // Valid UTF-8 without NUL: the C string is the whole text. Any
            // other text has its bad sequences replaced by the JSON writer.
            const auto& text = value.get_ref<const std::string&>();
            if (g_utf8_validate_len(text.data(), text.size(), nullptr))
                return jsc_value_new_string(context, text.c_str());
            break;
        }
        default: break;
    }
    std::string text = kavel::json_text(value);
    return jsc_value_new_from_json(context, text.c_str());
}

// The WebKit side of one pending answer. It is the responder's sink, which
// the responder calls exactly once, and it frees itself there: on the main
// thread, where WebKit's objects live, once the answer has been sent.
class PendingReply {
public:
    static Responder make_responder(AppState& app, WebKitScriptMessageReply* reply, JSCContext* context) {
        auto* pending = new PendingReply(app, reply, context);
        // One pointer: kept inside the function object, with no allocation of its own.
        return Responder([pending](Answer answer) { pending->finish(std::move(answer)); });
    }

private:
    // Made on the main thread, where every message arrives.
    PendingReply(AppState& app, WebKitScriptMessageReply* r, JSCContext* c)
        : context_(kavel::glib::new_ref(c)), reply_(webkit_script_message_reply_ref(r)), app_(app.weak_from_this()) {}
    // Freed by itself once it has answered, nowhere else.
    ~PendingReply() = default;
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // Sent at once on the main thread; from another thread carried there, or
    // dropped (and freed) with the loop when that has ended.
    void finish(Answer answer) {
        auto app = app_.lock();
        bool handled = app && app->main.run_or_post(
                                  [this, answer = std::move(answer)] {
                                      send(answer);
                                      delete this;
                                  },
                                  [this] { delete this; });
        if (!handled) delete this;
    }

    // A value goes back as the JavaScript value itself, so the page neither
    // parses nor unwraps it; an error as WebKit's rejection with its text.
    void send(const Answer& answer) {
        if (!answer.ok()) {
            webkit_script_message_reply_return_error_message(reply_.get(), answer.error().c_str());
            return;
        }
        kavel::glib::ObjectPtr<JSCValue> value(to_js_value(context_.get(), answer.value()));
        webkit_script_message_reply_return_value(reply_.get(), value.get());
    }

    // In this order, so that the reply goes before the context it was made in.
    const kavel::glib::ObjectPtr<JSCContext> context_;
    const kavel::glib::Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply_;
    const std::weak_ptr<AppState> app_;
};

std::string make_key() {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        kavel::fatal("veneer: no random bytes for the IPC key");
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

using ValuePtr = kavel::glib::ObjectPtr<JSCValue>;

// The text of a string value, every byte of it (NUL too); none for any other value.
std::optional<std::string> string_value(JSCValue* value) {
    if (!value || !jsc_value_is_string(value)) return std::nullopt;
    kavel::glib::BytesPtr bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
}

// The keys and texts that follow the head of an array message, into `object`.
kavel::Status read_text_members(JSCValue* array, Json& object) {
    ValuePtr length_value(jsc_value_object_get_property(array, "length"));
    double length = jsc_value_is_number(length_value.get()) ? jsc_value_to_double(length_value.get()) : 0;
    // The head, then whole pairs.
    if (!(length >= 1 && length <= 0xffffffff) || std::fmod(length, 2) != 1) return kavel::fail(kInvalidIpcMessage);
    for (unsigned index = 1; index < static_cast<unsigned>(length); index += 2) {
        auto key = string_value(ValuePtr(jsc_value_object_get_property_at_index(array, index)).get());
        auto text = string_value(ValuePtr(jsc_value_object_get_property_at_index(array, index + 1)).get());
        if (!key || !text) return kavel::fail(kInvalidIpcMessage);
        object[std::move(*key)] = std::move(*text);
    }
    return {};
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    // A message is a text, or an array whose first element is that text and
    // whose others are the payload's texts. Without the key it comes from a
    // frame or a script other than api.js, which hands the key to no one:
    // dropped before anything else of it is read.
    bool text_only = jsc_value_is_string(value);
    bool array = !text_only && jsc_value_is_array(value);
    ValuePtr head(array ? jsc_value_object_get_property_at_index(value, 0) : nullptr);
    bool keyed_text = text_only || (head && jsc_value_is_string(head.get()));
    kavel::glib::FreePtr<char> raw(keyed_text ? jsc_value_to_string(array ? head.get() : value) : nullptr);
    std::string_view text = raw ? raw.get() : "";
    if (!starts_with_key(text)) {
        webkit_script_message_reply_return_error_message(reply, kInvalidIpcMessage);
        return TRUE;
    }
    auto message = decode_ipc_message(text.substr(ipc_key().size()));
    raw.reset();
    if (message && message->texts_follow != array) message = kavel::fail(kInvalidIpcMessage);
    if (message && array) {
        auto read = read_text_members(value, std::get<Json>(message->payload));
        if (!read) message = kavel::fail(read.error());
    }

    auto* weak_window = static_cast<std::weak_ptr<WindowState>*>(data);
    auto window = weak_window->lock();
    auto app = window ? window->app.lock() : nullptr;
    if (!window || !app || !window->webview) {
        webkit_script_message_reply_return_error_message(reply, kWindowGone);
        return TRUE;
    }
    Responder responder = PendingReply::make_responder(*app, reply, jsc_value_get_context(value));
    if (!message) {
        responder.reject(message.error());
        return TRUE;
    }
    Invoke call{std::move(message->command), std::move(message->payload), Window(window), std::move(responder), {}};
    auto admitted = window->access.check(app->context.access, call.command, window->label, window->page);
    route_call(*app, std::move(call), std::move(admitted));
    return TRUE;
}

}  // namespace

std::string_view ipc_key() {
    static const std::string key = make_key();
    return key;
}

std::string_view event_key() {
    static const std::string key = make_key();
    return key;
}

std::string_view keyed_api_script() {
    static const std::string text = [] {
        std::string script(api_script());
        auto put = [&script](std::string_view placeholder, std::string_view key) {
            auto at = script.find(placeholder);
            if (at != std::string::npos) script.replace(at, placeholder.size(), key);
        };
        put("@VENEER_IPC_KEY@", ipc_key());
        put("@VENEER_EVENT_KEY@", event_key());
        return script;
    }();
    return text;
}

void connect_ipc_channel(WebKitUserContentManager* manager, const std::shared_ptr<WindowState>& window) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect_data(
        manager, signal.c_str(), G_CALLBACK(on_message), new std::weak_ptr<WindowState>(window),
        [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WindowState>*>(data); }, GConnectFlags(0));
}

}  // namespace veneer::detail

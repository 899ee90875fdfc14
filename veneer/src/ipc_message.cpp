#include "ipc_message.h"

#include <glib.h>

#include <kavel/glib_ptr.h>

#include "plain_object.h"

namespace veneer::detail {

kavel::Result<IpcMessage> decode_ipc_message(std::string_view text) {
    if (text.size() < 2 || (text[0] != 'j' && text[0] != 'b' && text[0] != 't')) return kavel::fail(kInvalidIpcMessage);
    bool bytes = text[0] == 'b';
    auto line_end = text.find('\n', 1);
    if (line_end == std::string_view::npos) return kavel::fail(kInvalidIpcMessage);
    std::string_view quoted = text.substr(1, line_end - 1);
    std::string_view body = text.substr(line_end + 1);

    IpcMessage message;
    // Command names are plain ASCII; only an escaped one needs the JSON reader.
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"' &&
        quoted.find('\\') == std::string_view::npos) {
        message.command.assign(quoted.substr(1, quoted.size() - 2));
    } else {
        Json name = Json::parse(quoted, nullptr, false);
        if (!name.is_string()) return kavel::fail(kInvalidIpcMessage);
        message.command = name.get<std::string>();
    }

    if (text[0] == 't') {
        if (!body.empty()) return kavel::fail(kInvalidIpcMessage);
        message.payload = Json::object();
        message.texts_follow = true;
    } else if (bytes) {
        std::string encoded(body);
        gsize length = 0;
        kavel::glib::FreePtr<guchar> data(g_base64_decode(encoded.c_str(), &length));
        message.payload = Bytes(data.get(), data.get() + length);
    } else {
        // Most payloads are objects of plain texts; everything else, and
        // every text that is not JSON, goes to the general reader.
        auto plain = read_plain_object(body);
        Json payload = plain ? std::move(*plain) : Json::parse(body, nullptr, false);
        if (payload.is_discarded()) return kavel::fail(kInvalidIpcMessage);
        message.payload = std::move(payload);
    }
    return message;
}

}  // namespace veneer::detail

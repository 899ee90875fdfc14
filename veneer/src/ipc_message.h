// The wire form of a command call and its answer between api.js and native code.
#pragma once

#include <string>
#include <string_view>

#include <kavel/result.h>
#include <veneer/ipc.h>

namespace veneer::detail {

struct IpcMessage {
    std::string command;
    Payload payload;
    // "t": the payload is an object of texts that the message carries beside
    // this text, keys and texts in turn; it is still empty here.
    bool texts_follow = false;
};

// The text after the key: "j", "b" or "t", the command name as a JSON string,
// a line feed, then the payload: JSON text ("j"), base64 bytes ("b") or
// nothing ("t": the texts follow).
kavel::Result<IpcMessage> decode_ipc_message(std::string_view text);

// The answer to a message that is not one: malformed, or without the key.
inline constexpr const char* kInvalidIpcMessage = "invalid IPC message";

}  // namespace veneer::detail

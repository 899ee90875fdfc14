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
};

// The text after the key: "j" or "b", the command name as a JSON string, a
// line feed, then the payload: JSON text ("j") or base64 bytes ("b").
kavel::Result<IpcMessage> decode_ipc_message(std::string_view text);

// The answer to a message that is not one: malformed, or without the key.
inline constexpr const char* kInvalidIpcMessage = "invalid IPC message";

}  // namespace veneer::detail

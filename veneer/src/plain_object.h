// A JSON object whose members are all plain texts, the shape of most command
// arguments, read with one scan instead of the general JSON reader. (Texts of
// 64 KiB and more do not come this way: api.js sends them beside the message.)
#pragma once

#include <optional>
#include <string_view>

#include <veneer/json.h>

namespace veneer::detail {

// `text` when it is "{}" or {"key":"text",...} with no blank between the
// parts and only printable ASCII other than '"' and '\' in the keys and texts:
// the value Json::parse gives for it. None for any other text, well-formed
// or not, which the general reader must then read.
std::optional<Json> read_plain_object(std::string_view text);

}  // namespace veneer::detail

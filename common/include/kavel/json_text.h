// JSON values written out as compact text, the one way every piece writes
// JSON for a page, a store or an error. The JSON library's value type is the
// caller's (nlohmann::json or its ordered form): this header needs none.
#pragma once

#include <string>

namespace kavel {

// No spaces, non-ASCII as it is, and text that is not UTF-8 with each bad
// sequence replaced by U+FFFD rather than an exception thrown.
template <class AnyJson>
std::string json_text(const AnyJson& value) {
    return value.dump(-1, ' ', false, AnyJson::error_handler_t::replace);
}

}  // namespace kavel

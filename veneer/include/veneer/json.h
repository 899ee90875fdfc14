// The JSON value type of every command argument, answer and event payload.
#pragma once

#include <nlohmann/json.hpp>

namespace veneer {
using Json = nlohmann::json;
// For a payload whose members must reach the page in the order given (Json
// sorts them by name).
using OrderedJson = nlohmann::ordered_json;
}  // namespace veneer

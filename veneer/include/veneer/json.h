// The JSON value type of every command argument, answer and event payload.
#pragma once

#include <nlohmann/json.hpp>

namespace veneer {
using Json = nlohmann::json;
}

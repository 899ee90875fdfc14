// Taking named arguments out of a call's payload. Every error is the whole
// rejection text: "invalid args `key` for command `name`: detail".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <kavel/result.h>
#include <veneer/ipc.h>

namespace veneer::args {

template <class T>
using Arg = kavel::Result<T, std::string>;

// Present and a JSON string.
Arg<std::string> required_text(const Invoke& call, std::string_view key);
// The same, moved out of the payload rather than copied, for a large text
// that is read once; the member is left an empty string.
Arg<std::string> take_required_text(Invoke& call, std::string_view key);
// Absent or null: none; a string: that text.
Arg<std::optional<std::string>> optional_text(const Invoke& call, std::string_view key);
// Absent or null: none; any JSON number, as a double.
Arg<std::optional<double>> optional_number(const Invoke& call, std::string_view key);
// Absent or null: none; a non-negative JSON integer.
Arg<std::optional<std::uint64_t>> optional_u64(const Invoke& call, std::string_view key);
// Present and a JSON boolean.
Arg<bool> required_bool(const Invoke& call, std::string_view key);

}  // namespace veneer::args

// Taking named arguments out of a call's payload, for the framework's
// plugins and the application's commands alike. Every error is the whole
// rejection text: "invalid args `key` for command `name`: detail".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/result.h>
#include <veneer/ipc.h>

namespace veneer::args {

template <class T>
using Arg = kavel::Result<T, std::string>;

// "invalid args `key` for command `command`: detail", the one wording of an
// argument's rejection; the second form names the call's own command.
std::string rejection(std::string_view key, std::string_view command, std::string_view detail);
std::string rejection(const Invoke& call, std::string_view key, std::string_view detail);

// Present and a JSON string.
Arg<std::string> required_text(const Invoke& call, std::string_view key);
// The same, moved out of the payload rather than copied, for a large text
// that is read once; the member is left an empty string.
Arg<std::string> take_required_text(Invoke& call, std::string_view key);
// Absent or null: none; a string: that text.
Arg<std::optional<std::string>> optional_text(const Invoke& call, std::string_view key);
// Absent or null: none; any JSON number, as a double.
Arg<std::optional<double>> optional_number(const Invoke& call, std::string_view key);
// Any JSON number, as a double; absent or null is missing.
Arg<double> required_number(const Invoke& call, std::string_view key);
// Absent or null: none; a non-negative JSON integer.
Arg<std::optional<std::uint64_t>> optional_u64(const Invoke& call, std::string_view key);
// A non-negative JSON integer; absent or null is missing.
Arg<std::uint64_t> required_u64(const Invoke& call, std::string_view key);
// Present and a JSON boolean.
Arg<bool> required_bool(const Invoke& call, std::string_view key);
// Absent or null: none; a JSON boolean.
Arg<std::optional<bool>> optional_bool(const Invoke& call, std::string_view key);
// A JSON array of strings; absent or null is missing.
Arg<std::vector<std::string>> required_text_list(const Invoke& call, std::string_view key);
// A JSON array of integers 0..255; absent or null is missing.
Arg<std::vector<std::uint8_t>> required_byte_list(const Invoke& call, std::string_view key);
// The member itself, for a shape of its own; null when absent or null.
Arg<const Json*> optional_member(const Invoke& call, std::string_view key);

}  // namespace veneer::args

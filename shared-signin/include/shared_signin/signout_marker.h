// "signed-out-at": the time of the latest sign-out anywhere; it only grows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavel::signin {

inline constexpr const char* kSignoutMarkerName = "signed-out-at";

// The marker's value; 0 when the file is missing, unreadable, not a regular
// file (a symlink included) or not a number. Never blocks on the file.
std::int64_t read_signed_out_at(const std::string& dir);

// Marker text to value: trimmed, optional sign, digits, within 64 bits.
std::optional<std::int64_t> parse_signed_out_at(std::string_view text);

// The value a sign-out writes: max(previous + 1, now); stays at the largest
// value when there is no successor.
std::int64_t next_signed_out_at(std::int64_t previous, std::int64_t now);

// Replaces the marker with the value and a line feed (mode 0666 before the
// umask) in one step, never through a link; false when that failed.
bool write_signed_out_at(const std::string& dir, std::int64_t value);

}  // namespace kavel::signin

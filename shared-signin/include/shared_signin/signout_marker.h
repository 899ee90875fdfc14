// "signed-out-at": the time of the latest sign-out anywhere; it only grows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavel::signin {

inline constexpr const char* kSignoutMarkerName = "signed-out-at";
// The most a marker holds: the longest value the writer writes is 21 bytes,
// and this leaves room for blanks around a value written by hand.
inline constexpr std::size_t kMaxMarkerBytes = 64;

// The marker's value; 0 when the file is missing, unreadable, not a regular
// file (a symlink included), longer than kMaxMarkerBytes or not a number, and
// when the directory is not the user's own. Never blocks on the file.
std::int64_t read_signed_out_at(const std::string& dir);

// Marker text to value: trimmed, optional sign, digits, within 64 bits.
std::optional<std::int64_t> parse_signed_out_at(std::string_view text);

// The value a sign-out writes: max(previous + 1, now); stays at the largest
// value when there is no successor.
std::int64_t next_signed_out_at(std::int64_t previous, std::int64_t now);

// Replaces the marker with the value and a line feed (mode 0666 before the
// umask) in one step, never through a link, in the user's own directory;
// false when that failed. Called with "device.lock" held: it also removes
// what writers killed before their rename left behind, once older than
// kSpareMarkerAge.
bool write_signed_out_at(const std::string& dir, std::int64_t value);
inline constexpr std::chrono::minutes kSpareMarkerAge{1};

}  // namespace kavel::signin

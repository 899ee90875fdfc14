// The pure steps of the self-update: the installer's file name and kind, the
// page's base64 chunks, and the progress figure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kavel/result.h>

namespace kavel::shell {

// The last path part, reduced to A-Z a-z 0-9 . _ -, without leading or
// trailing dots; 1..128 bytes, else "bad installer name".
kavel::Result<std::string> sanitize_installer_name(std::string_view filename);

// The kinds of installer that begin accepts, named as the signed statement
// names them: the ending of the file's name without its dot.
inline constexpr std::array<std::string_view, 4> kInstallerKindNames{"exe", "msi", "appimage", "deb"};

// The kind name that the ASCII-lower-cased name's ending gives; empty for any
// other ending.
std::string_view installer_kind_name(std::string_view name);

// Whether begin accepts the name: ".exe", ".msi", ".appimage" or ".deb".
bool is_supported_installer(std::string_view name);

// How the installer starts, decided from the same ending: ".exe"/".msi"
// Windows and ".appimage" AppImage run as the program, anything else (Other)
// is handed to xdg-open.
enum class InstallerKind { Windows, AppImage, Other };
InstallerKind installer_kind(std::string_view name);

// Standard base64 into `out`; blanks skipped, the first '=' ends the input,
// leftover bits dropped: the count of bytes decoded. None when a byte outside
// the alphabet comes before the '=' (`out` then holds some of the bytes).
// `out` needs room for data.size() * 3 / 4 bytes and may be data's own
// storage: the bytes never overtake the text.
std::optional<std::size_t> decode_update_chunk_into(std::string_view data, std::span<std::uint8_t> out);

// -1 when total is 0, else received / total as 0..100 rounded half away
// from zero (more than announced still gives 100).
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

}  // namespace kavel::shell

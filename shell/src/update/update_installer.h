// The installer's rules: the name its file is kept under, the kinds that
// begin accepts and how each kind starts. The release tool names a signed
// installer's kind by the same rules.
#pragma once

#include <array>
#include <cstdint>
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

}  // namespace kavel::shell

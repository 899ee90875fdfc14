// The installer that is started: a copy of the download, made in a new
// private folder while its signature is checked, and kept only when the
// signature holds. Nobody else can write to the copy, so what starts is
// exactly what was verified.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <kavel/result.h>

#include "main/update_folder.h"
#include "main/update_installer.h"

namespace kavel::shell {

// The answer when the file holds fewer bytes than the page sent.
inline constexpr const char* kIncompleteDownload = "incomplete download";

// Reads the first `size` bytes of the file `name` in `folder`, the installer
// and its signature, in one pass with a fixed buffer. The copy holds the
// installer without the signature, with mode 0755 for an AppImage and 0644
// otherwise. Answers the copy's path.
kavel::Result<std::filesystem::path> copy_verified_installer(const UpdateFolder& folder,
                                                             const std::filesystem::path& name, std::uint64_t size,
                                                             InstallerKind kind, std::string_view trust_key_hex);

}  // namespace kavel::shell

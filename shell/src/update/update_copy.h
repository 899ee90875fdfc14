// The installer that is started: a copy of the download, made in a new
// private folder while the file's signed statement and digest are checked
// (update_check.h), and kept only when they hold. Nobody else can write to
// the copy, so what starts is exactly what was verified.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <kavel/result.h>

#include "update/update_check.h"
#include "update/update_folder.h"

namespace kavel::shell {

// Checks the first `size` bytes of the file `name` in `folder` against this
// build's terms for that name and the update key, and copies the installer
// without what follows it, in the same pass. The copy has mode 0755 for a
// kind that runs as the program (AppImage, Windows) and 0644 for one handed
// to xdg-open. Answers the copy's path; a refused file leaves no copy.
kavel::Result<std::filesystem::path> copy_verified_installer(const UpdateFolder& folder,
                                                             const std::filesystem::path& name, std::uint64_t size,
                                                             std::string_view trust_key_hex);

}  // namespace kavel::shell

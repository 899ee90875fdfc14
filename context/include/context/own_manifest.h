// The shell's own permission manifest: allow-/deny- for each of its 20
// commands, no default set. Holding it is also what makes the access table
// speak for the own commands.
#pragma once

#include <span>
#include <string_view>

#include <context/permission_manifest.h>

namespace kavel::context {

inline constexpr std::string_view kOwnManifestName = "__app-acl__";

using OwnCommandManifest = PermissionManifest;

// The 20 own commands, in byte order.
std::span<const std::string_view> own_commands();

OwnCommandManifest own_command_manifest();

}  // namespace kavel::context

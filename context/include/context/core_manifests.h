// The framework's core permission manifests ("core" and one per core plugin)
// and the resolution of permission references into command names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <context/permission_manifest.h>
#include <kavel/result.h>

namespace kavel::context {

using CorePermissionManifest = PermissionManifest;

// "core", "core:app", ... "core:window": ten manifests.
std::vector<CorePermissionManifest> core_manifests();

// The command names a permission reference stands for, as the page sends
// them ("plugin:window|title" for a core plugin's, the bare name for an own
// command). A reference is "manifest:permission" or "manifest:default" (the
// default set); a bare identifier is looked up in `from_manifest`.
struct ResolvedCommands {
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
};
kavel::Status resolve_permission(const ManifestMap& manifests, std::string_view reference,
                                 std::string_view from_manifest, ResolvedCommands& out);

}  // namespace kavel::context

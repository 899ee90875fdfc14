#include <context/own_manifest.h>

#include <algorithm>

namespace kavel::context {

// The permission map and the access table are ordered by name; a list in the
// same order reads the same as both, and a name twice would be one command
// granted twice.
static_assert(std::ranges::is_sorted(kOwnCommands) && std::ranges::adjacent_find(kOwnCommands) == kOwnCommands.end(),
              "kOwnCommands must be in byte order, each name once");

std::span<const std::string_view> own_command_names() { return kOwnCommands; }

OwnCommandManifest own_command_manifest() {
    return one_permission_per_command(std::string(kOwnManifestName), {kOwnCommands.begin(), kOwnCommands.end()});
}

}  // namespace kavel::context

// Permission manifests: which commands each permission allows or denies. The
// shell's own manifest and the framework's core manifests share this shape.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kavel::context {

// No permission in this build has a description, scope values, a platform
// list (all platforms) or a version, so the record has no room for them.
struct CommandPermission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
};

struct DefaultPermissionSet {
    std::string identifier = "default";
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::string name;
    std::optional<DefaultPermissionSet> default_set;
    std::map<std::string, CommandPermission, std::less<>> permissions;
    std::map<std::string, std::set<std::string>, std::less<>> permission_sets;  // none in this build
};

// Manifests by name, in byte order of the names.
using ManifestMap = std::map<std::string, PermissionManifest, std::less<>>;

// "allow-"/"deny-" + the command with every "_" written as "-".
std::string allow_permission_id(std::string_view command);
std::string deny_permission_id(std::string_view command);

// A manifest with one allowing and one denying permission per command.
PermissionManifest one_permission_per_command(std::string name, const std::vector<std::string_view>& commands);

}  // namespace kavel::context

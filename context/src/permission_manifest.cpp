#include <context/permission_manifest.h>

#include <algorithm>

namespace kavel::context {

namespace {

std::string permission_id(std::string_view prefix, std::string_view command) {
    std::string id(prefix);
    id.append(command);
    std::replace(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(), '_', '-');
    return id;
}

}  // namespace

std::string allow_permission_id(std::string_view command) { return permission_id("allow-", command); }
std::string deny_permission_id(std::string_view command) { return permission_id("deny-", command); }

PermissionManifest one_permission_per_command(std::string name, const std::vector<std::string_view>& commands) {
    PermissionManifest manifest{.name = std::move(name)};
    for (std::string_view command : commands) {
        std::string allow = allow_permission_id(command);
        std::string deny = deny_permission_id(command);
        manifest.permissions.emplace(allow, CommandPermission{allow, {std::string(command)}, {}});
        manifest.permissions.emplace(deny, CommandPermission{deny, {}, {std::string(command)}});
    }
    return manifest;
}

}  // namespace kavel::context

#include <context/access_table.h>

#include <context/build_settings.h>
#include <context/core_manifests.h>
#include <context/own_manifest.h>
#include <kavel/fatal.h>

namespace kavel::context {

namespace {

// The framework's core default set: the default set of every core plugin.
constexpr std::string_view kCoreDefault = "core:default";

// Adds `grants` to the entry of each command; a command granted twice gets
// both lists.
void append_entries(veneer::GrantMap& map, const std::vector<std::string>& commands, const Capability& capability) {
    for (const std::string& command : commands) {
        std::vector<veneer::CommandGrant>& entry = map[command];
        for (veneer::CommandGrant& grant : capability_grants(capability)) entry.push_back(std::move(grant));
    }
}

}  // namespace

Capability panel_access() {
    Capability capability{
        .identifier = "panel-access",
        .local = true,
        .remote_patterns = {"https://" + std::string(settings::web_host()),
                            "https://" + std::string(settings::second_host()),
                            "https://*." + std::string(settings::platform_domain())},
        .windows = {"main", "kavel-battle-*", "private-*"},
        .webviews = {},
        .permissions = {},
    };
    for (std::string_view command : own_command_names()) capability.permissions.push_back(allow_permission_id(command));
    capability.permissions.emplace_back(kCoreDefault);
    return capability;
}

std::vector<veneer::CommandGrant> capability_grants(const Capability& capability) {
    std::vector<veneer::CommandGrant> grants;
    if (capability.local)
        grants.push_back({.context = veneer::LocalContext{},
                          .window_patterns = capability.windows,
                          .webview_patterns = capability.webviews,
                          .scope_id = std::nullopt});
    for (const std::string& text : capability.remote_patterns) {
        auto pattern = weburl::AddressPattern::compile(text);
        if (!pattern) kavel::fatal("application context: address pattern " + text + " does not parse");
        grants.push_back({.context = veneer::RemoteContext{std::move(pattern).value()},
                          .window_patterns = capability.windows,
                          .webview_patterns = capability.webviews,
                          .scope_id = std::nullopt});
    }
    return grants;
}

veneer::AccessTable resolve_access_table(const Capability& capability, const ManifestMap& manifests) {
    ResolvedCommands commands;
    for (const std::string& reference : capability.permissions) {
        auto status = resolve_permission(manifests, reference, kOwnManifestName, commands);
        if (!status) kavel::fatal("application context: capability " + capability.identifier + ": " + status.error());
    }
    veneer::AccessTable table;
    append_entries(table.allowed, commands.allowed, capability);
    append_entries(table.denied, commands.denied, capability);
    table.covers_own_commands = manifests.contains(kOwnManifestName);
    return table;
}

}  // namespace kavel::context

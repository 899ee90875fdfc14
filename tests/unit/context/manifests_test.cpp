#include <context/core_manifests.h>

#include <map>

#include <gtest/gtest.h>

#include <context/app_context.h>
#include <context/own_manifest.h>

namespace {

using namespace kavel::context;

const ManifestMap& manifests() {
    static const ManifestMap map = build_app_context(embedded_assets()).manifests;
    return map;
}

TEST(Manifests, TheOwnAndTheTenCoreManifestsInByteOrder) {
    std::vector<std::string> names;
    for (const auto& entry : manifests()) names.push_back(entry.first);
    EXPECT_EQ(names,
              (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event", "core:image", "core:menu",
                                        "core:path", "core:resources", "core:tray", "core:webview", "core:window"}));
}

TEST(Manifests, OwnManifestHasOnePermissionPerCommandAndNoSets) {
    const PermissionManifest& own = manifests().at("__app-acl__");
    EXPECT_FALSE(own.default_set.has_value());
    EXPECT_TRUE(own.permission_sets.empty());
    ASSERT_EQ(own.permissions.size(), 40u);
    auto it = own.permissions.begin();
    for (std::size_t i = 0; i < 40; ++i, ++it)
        EXPECT_EQ(it->first.starts_with(i < 20 ? "allow-" : "deny-"), true) << it->first;

    const CommandPermission& here = own.permissions.at("allow-kavel-signin-forget-here");
    EXPECT_EQ(here.allowed_commands, std::vector<std::string>{"kavel_signin_forget_here"});
    EXPECT_TRUE(here.denied_commands.empty());
    const CommandPermission& deny = own.permissions.at("deny-tts-stop");
    EXPECT_TRUE(deny.allowed_commands.empty());
    EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"tts_stop"});
}

TEST(Manifests, CorePluginsKnowAndOpenTheirCommands) {
    struct Counts {
        std::size_t known, opened;
    };
    const std::map<std::string, Counts> expected = {
        {"core:app", {15, 8}},   {"core:event", {4, 4}},    {"core:image", {5, 5}},
        {"core:menu", {22, 22}}, {"core:path", {8, 8}},     {"core:resources", {1, 1}},
        {"core:tray", {12, 12}}, {"core:webview", {18, 4}}, {"core:window", {78, 28}},
    };
    std::size_t known = 0, opened = 0;
    for (const auto& [name, counts] : expected) {
        SCOPED_TRACE(name);
        const PermissionManifest& manifest = manifests().at(name);
        ASSERT_TRUE(manifest.default_set.has_value());
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.permissions.size(), 2 * counts.known);
        EXPECT_EQ(manifest.default_set->permissions.size(), counts.opened);
        EXPECT_TRUE(manifest.permission_sets.empty());
        // Every permission speaks for exactly one command, named after it.
        for (const auto& [id, permission] : manifest.permissions) {
            const auto& commands = id.starts_with("allow-") ? permission.allowed_commands : permission.denied_commands;
            const auto& other = id.starts_with("allow-") ? permission.denied_commands : permission.allowed_commands;
            ASSERT_EQ(commands.size(), 1u) << id;
            EXPECT_TRUE(other.empty()) << id;
            EXPECT_EQ(id,
                      id.starts_with("allow-") ? allow_permission_id(commands[0]) : deny_permission_id(commands[0]));
        }
        for (const std::string& member : manifest.default_set->permissions)
            EXPECT_TRUE(member.starts_with("allow-") && manifest.permissions.contains(member)) << member;
        known += counts.known;
        opened += counts.opened;
    }
    EXPECT_EQ(known, 163u);
    EXPECT_EQ(opened, 92u);

    const PermissionManifest& core = manifests().at("core");
    EXPECT_TRUE(core.permissions.empty());
    ASSERT_TRUE(core.default_set.has_value());
    EXPECT_EQ(core.default_set->permissions,
              (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                        "core:webview:default", "core:app:default", "core:image:default",
                                        "core:resources:default", "core:menu:default", "core:tray:default"}));
}

// What becomes of the 92 framework commands after the access check: the tray
// has no plugin, five commands no plugin carries out, the rest run.
TEST(Manifests, CoreDefaultSplitsIntoCarriedOutTrayAndMissingCommands) {
    ResolvedCommands commands;
    ASSERT_TRUE(resolve_permission(manifests(), "core:default", "__app-acl__", commands).ok());
    EXPECT_TRUE(commands.denied.empty());
    ASSERT_EQ(commands.allowed.size(), 92u);

    const std::vector<std::string> not_carried_out = {"plugin:app|register_listener", "plugin:app|remove_listener",
                                                      "plugin:webview|internal_toggle_devtools",
                                                      "plugin:window|activity_name", "plugin:window|scene_identifier"};
    std::size_t tray = 0, missing = 0, carried_out = 0;
    for (const std::string& command : commands.allowed) {
        if (command.starts_with("plugin:tray|"))
            ++tray;
        else if (std::find(not_carried_out.begin(), not_carried_out.end(), command) != not_carried_out.end())
            ++missing;
        else
            ++carried_out;
    }
    EXPECT_EQ(carried_out, 75u);
    EXPECT_EQ(tray, 12u);
    EXPECT_EQ(missing, 5u);
    for (const char* closed :
         {"plugin:webview|set_webview_zoom", "plugin:window|start_dragging", "plugin:app|app_show"})
        EXPECT_EQ(std::find(commands.allowed.begin(), commands.allowed.end(), closed), commands.allowed.end())
            << closed;
}

TEST(Manifests, ReferenceToNothingDoesNotResolve) {
    for (const char* reference : {"core:nothing:default", "core:window:allow-fly", "core:default:allow-x",
                                  "allow-kavel-no-such", "__app-acl__:default"}) {
        ResolvedCommands commands;
        EXPECT_FALSE(resolve_permission(manifests(), reference, "__app-acl__", commands).ok()) << reference;
    }
}

}  // namespace

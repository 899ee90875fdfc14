#include <context/access_table.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <context/app_context.h>
#include <context/own_manifest.h>

namespace {

using kavel::context::build_app_context;
using kavel::context::embedded_assets;

const std::vector<std::string> kWindows = {"main", "kavel-battle-*", "private-*"};

TEST(AccessTable, EveryEntryHoldsTheFourGrantsInOrder) {
    const veneer::AccessTable table = build_app_context(embedded_assets()).framework.access;
    ASSERT_EQ(table.allowed.size(), 112u);
    const char* const remote[] = {"https://" TEST_WEB_HOST, "https://" TEST_SECOND_HOST, "https://*." TEST_DOMAIN};
    for (const auto& [command, grants] : table.allowed) {
        SCOPED_TRACE(command);
        ASSERT_EQ(grants.size(), 4u);
        EXPECT_TRUE(std::holds_alternative<veneer::LocalContext>(grants[0].context));
        for (std::size_t i = 1; i < 4; ++i) {
            const auto* context = std::get_if<veneer::RemoteContext>(&grants[i].context);
            ASSERT_NE(context, nullptr) << "grant " << i;
            EXPECT_EQ(context->pattern.text(), remote[i - 1]);
        }
        for (const veneer::CommandGrant& grant : grants) {
            EXPECT_EQ(grant.window_patterns, kWindows);
            EXPECT_TRUE(grant.webview_patterns.empty());
            EXPECT_FALSE(grant.scope_id.has_value());
        }
    }
    EXPECT_TRUE(table.denied.empty());
    EXPECT_TRUE(table.covers_own_commands);
}

TEST(AccessTable, HoldsTheOwnCommandsAndNinetyTwoFrameworkCommands) {
    const veneer::AccessTable table = build_app_context(embedded_assets()).framework.access;
    std::vector<std::string> own;
    std::size_t framework = 0;
    for (const auto& entry : table.allowed) {
        if (entry.first.starts_with("plugin:"))
            ++framework;
        else
            own.push_back(entry.first);
    }
    auto expected = kavel::context::own_command_names();
    EXPECT_TRUE(std::equal(own.begin(), own.end(), expected.begin(), expected.end()));
    EXPECT_EQ(framework, 92u);
}

TEST(AccessTable, WithoutTheOwnManifestOnlyFrameworkCommandsAreCovered) {
    kavel::context::AppContext context = build_app_context(embedded_assets());
    context.manifests.erase(std::string(kavel::context::kOwnManifestName));
    kavel::context::Capability capability = kavel::context::panel_access();
    std::erase_if(capability.permissions, [](const std::string& id) { return id.starts_with("allow-"); });
    const veneer::AccessTable table = kavel::context::resolve_access_table(capability, context.manifests);
    EXPECT_FALSE(table.covers_own_commands);
    EXPECT_EQ(table.allowed.size(), 92u);
}

}  // namespace

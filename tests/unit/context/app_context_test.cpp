#include <context/app_context.h>

#include <gtest/gtest.h>

#include <compare>
#include <string>
#include <vector>

namespace {

using namespace kavel::context;

TEST(AppContext, FrameworkIsBuiltWithTheIdentityAndParts) {
    const AppContext context = build_app_context(embedded_assets());
    const veneer::Context& framework = context.framework;
    EXPECT_EQ(framework.product_name, "Kavel-ventaro-lisk");
    EXPECT_EQ(framework.version, "1.0.0");
    EXPECT_EQ(framework.identifier, "io.kavel.desktop.ventaro-lisk");
    EXPECT_FALSE(framework.use_application_id);
    EXPECT_TRUE(framework.global_api_script);
    ASSERT_NE(framework.assets, nullptr);
    EXPECT_TRUE(framework.assets->get("/index.html").has_value());
    ASSERT_TRUE(framework.default_window_icon.has_value());
    EXPECT_EQ(framework.default_window_icon->rgba.size(), 4096u);
    EXPECT_EQ(framework.access.allowed.size(), 112u);
    EXPECT_EQ(context.manifests.size(), 11u);

    EXPECT_EQ(context.package.name, "Kavel-ventaro-lisk");
    EXPECT_EQ(context.package.version, (SemanticVersion{1, 0, 0, "", ""}));
    EXPECT_EQ(context.package.description.size(), 41u);
    EXPECT_EQ(context.package.package_name, "kavel_ventaro_lisk");
}

TEST(AppContext, NothingThatChangesThePagesIsConfigured) {
    const ShellConfig config = build_app_context(embedded_assets()).config;
    EXPECT_TRUE(config.app.windows.empty());
    EXPECT_FALSE(config.app.security.content_security_policy.has_value());
    EXPECT_FALSE(config.app.security.freeze_prototype);
    EXPECT_FALSE(config.app.security.asset_protocol);
    EXPECT_FALSE(config.app.security.isolation);
    EXPECT_FALSE(config.app.tray_icon.has_value());
    EXPECT_FALSE(config.build.dev_url.has_value());
}

TEST(SemanticVersion, ParsesCoreAndOptionalParts) {
    EXPECT_EQ(parse_semantic_version("1.0.0").value(), (SemanticVersion{1, 0, 0, "", ""}));
    EXPECT_EQ(parse_semantic_version("10.20.3-rc.1+build.5").value(), (SemanticVersion{10, 20, 3, "rc.1", "build.5"}));
    EXPECT_EQ(parse_semantic_version("0.0.1+x-y").value(), (SemanticVersion{0, 0, 1, "", "x-y"}));
    for (const char* bad : {"", "1", "1.0", "1.0.0.13", "01.0.0", "1.0.x", "1.0.0-", "1.0.0+", "1.0.0-a..b", "1..0",
                            " 1.0.0", "1.0.0-é", "-1.0.0", "99999999999999999999.0.0"})
        EXPECT_FALSE(parse_semantic_version(bad).ok()) << bad;
}

TEST(SemanticVersion, PrecedenceByNumbersThenPreRelease) {
    // Each earlier than the next; the build part changes nothing.
    const std::vector<std::string> ascending{"0.9.9",
                                             "1.0.0-0",
                                             "1.0.0-2",
                                             "1.0.0-10",
                                             "1.0.0-alpha",
                                             "1.0.0-alpha.1",
                                             "1.0.0-alpha.beta",
                                             "1.0.0-beta.2",
                                             "1.0.0-beta.11",
                                             "1.0.0-rc.1",
                                             "1.0.0",
                                             "1.0.1",
                                             "1.2.0",
                                             "1.10.0",
                                             "2.0.0",
                                             "18446744073709551615.0.0"};
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        auto a = parse_semantic_version(ascending[i]).value();
        EXPECT_EQ(precedence(a, a), std::strong_ordering::equal) << ascending[i];
        for (std::size_t j = i + 1; j < ascending.size(); ++j) {
            auto b = parse_semantic_version(ascending[j]).value();
            EXPECT_EQ(precedence(a, b), std::strong_ordering::less) << ascending[i] << " < " << ascending[j];
            EXPECT_EQ(precedence(b, a), std::strong_ordering::greater) << ascending[j] << " > " << ascending[i];
        }
    }
    EXPECT_EQ(precedence(parse_semantic_version("1.0.0+7").value(), parse_semantic_version("1.0.0").value()),
              std::strong_ordering::equal);
    EXPECT_EQ(
        precedence(parse_semantic_version("1.0.0-rc.1+a").value(), parse_semantic_version("1.0.0-rc.1+b").value()),
        std::strong_ordering::equal);
}

}  // namespace

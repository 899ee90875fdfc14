#include <context/build_settings.h>

#include <gtest/gtest.h>

namespace {

namespace settings = kavel::settings;

TEST(BuildSettings, HostsAndAddressesOfTheVariant) {
    EXPECT_EQ(settings::web_host(), TEST_WEB_HOST);
    EXPECT_EQ(settings::second_host(), TEST_SECOND_HOST);
    EXPECT_EQ(settings::platform_domain(), TEST_DOMAIN);
    EXPECT_EQ(settings::platform_base_url(), TEST_BASE_URL);
    EXPECT_EQ(settings::builtin_panel_address(), TEST_BASE_URL "/app/ventaro-lisk?standalone=1&sv=1.0.0.13");
    EXPECT_EQ(settings::mock_capture_devices(), TEST_MOCK_CAPTURE);
}

TEST(BuildSettings, UpdateTrustKeyIsAbsentOrAnEd25519PublicKeyInHex) {
    std::string_view key = settings::update_trust_key_hex();
    if (key.empty()) GTEST_SKIP() << "built without an update trust key";
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string_view::npos) << key;
}

}  // namespace

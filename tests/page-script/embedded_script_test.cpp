// The embedded text is exactly bridge.js, with this build variant's platform
// domain in place, followed by guard.js: what the Node tests evaluate is what
// the windows get.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <page_script/desktop_init_script.h>

namespace {

constexpr std::string_view kDomainToken = "@KAVEL_PLATFORM_DOMAIN@";

std::string read_source(const std::string& name) {
    std::ifstream in(std::string(KAVEL_PAGE_SCRIPT_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

TEST(DesktopInitScript, IsTheSourcesWithTheDomainInPlace) {
    const std::string bridge = read_source("bridge.js");
    const std::string guard = read_source("guard.js");
    ASSERT_NE(bridge.find(kDomainToken), std::string::npos);
    ASSERT_FALSE(guard.empty());

    const std::string expected = replace_all(bridge, kDomainToken, KAVEL_EXPECTED_DOMAIN) + guard;
    EXPECT_EQ(kavel::page_script::desktop_init_script(), expected);
    EXPECT_NE(expected.find("const PLATFORM_DOMAIN = '" KAVEL_EXPECTED_DOMAIN "';"), std::string::npos);
}

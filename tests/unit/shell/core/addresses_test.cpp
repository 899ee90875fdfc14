#include <gtest/gtest.h>

#include "core/addresses.h"

namespace kavel::shell {
namespace {

TEST(Addresses, PanelHostIsTheBuiltInAddressesHostWithoutPort) {
    EXPECT_EQ(panel_host(), "app.kavel.localhost");
    EXPECT_TRUE(builtin_panel_address().starts_with("https://app.kavel.localhost:8443/app/ventaro-lisk?"));
    ASSERT_TRUE(builtin_panel_url().has_value());
    EXPECT_EQ(builtin_panel_url()->href(), builtin_panel_address());  // already in the parser's form
}

// The one same-host rule, in its host-only and its https form.
TEST(Addresses, PanelHostRuleComparesTheParsedHostAndNothingElse) {
    struct Case {
        const char* address;
        bool on_host;  // is_on_panel_host
        bool https;    // is_https_on_panel_host
    };
    const Case cases[] = {
        {"https://app.kavel.localhost/app/x?q#f", true, true},
        {"HTTPS://APP.Kavel.LocalHost/x", true, true},       // scheme and host lowered by the parser
        {"https://app.kavel.localhost:8443/x", true, true},  // ports are never compared
        {"https://app.kavel.localhost:1/x", true, true},
        {"https://user:pw@app.kavel.localhost/x", true, true},
        {"https://\xEF\xBD\x81pp.kavel.localhost/x", true, true},  // full-width "a", mapped to ASCII
        {"http://app.kavel.localhost/x", true, false},
        {"wss://app.kavel.localhost/x", true, false},
        {"https://sub.app.kavel.localhost/x", false, false},
        {"https://kavel.localhost/x", false, false},
        {"https://app.kavel.localhost./x", false, false},
        {"https://app.kavel.localhost.example/x", false, false},
        {"https://\xC3\xA4pp.kavel.localhost/x", false, false},  // "äpp": another host in punycode
        {"https://127.0.0.1:8443/x", false, false},
        {"mailto:someone@app.kavel.localhost", false, false},  // no host at all
        {"file:///app.kavel.localhost", false, false},
    };
    for (const Case& c : cases) {
        auto url = weburl::parse(c.address);
        ASSERT_TRUE(url.ok()) << c.address;
        EXPECT_EQ(is_on_panel_host(*url), c.on_host) << c.address;
        EXPECT_EQ(is_https_on_panel_host(*url), c.https) << c.address;
    }
    // Nothing to compare with matches nothing, not even an address whose host is empty.
    EXPECT_FALSE(is_on_host(*weburl::parse("file:///x"), ""));
    EXPECT_TRUE(is_on_host(*weburl::parse("http://cdn.kavel.localhost:1/"), "cdn.kavel.localhost"));
}

TEST(Addresses, StartAddressIsTheArgumentOnlyForHttpsOnThePanelHost) {
    struct Case {
        const char* argument;
        bool kept;
    };
    const Case cases[] = {
        {"https://app.kavel.localhost/app/other?x=1#f", true},
        {"https://APP.Kavel.LocalHost/app/ventaro-lisk", true},  // the parser lowers the host
        {"https://app.kavel.localhost:8443/x", true},            // ports are not compared
        {"https://user:pw@app.kavel.localhost/x", true},
        {"HTTPS://app.kavel.localhost/x", true},     // kept as typed
        {"  https://app.kavel.localhost/x ", true},  // the parser strips the blanks
        {"http://app.kavel.localhost/x", false},
        {"https://cdn.kavel.localhost/x", false},
        {"https://sub.app.kavel.localhost/x", false},
        {"https://kavel.localhost/x", false},
        {"https://app.kavel.localhost./x", false},
        {"/app/ventaro-lisk", false},
        {"", false},
        {"--kavel-signout=1", false},
    };
    for (const Case& c : cases) {
        choose_start_address(c.argument);
        EXPECT_EQ(start_address(), c.kept ? std::string(c.argument) : builtin_panel_address()) << c.argument;
    }
    choose_start_address(nullptr);
    EXPECT_EQ(start_address(), builtin_panel_address());
}

}  // namespace
}  // namespace kavel::shell

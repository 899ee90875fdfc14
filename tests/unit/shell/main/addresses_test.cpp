#include <gtest/gtest.h>

#include "main/addresses.h"

namespace kavel::shell {
namespace {

TEST(Addresses, PanelHostIsTheBuiltInAddressesHostWithoutPort) {
    EXPECT_EQ(panel_host(), "app.kavel.localhost");
    EXPECT_TRUE(builtin_panel_address().starts_with("https://app.kavel.localhost:8443/app/ventaro-lisk?"));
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
        {"HTTPS://app.kavel.localhost/x", true},                  // kept as typed
        {"  https://app.kavel.localhost/x ", true},               // the parser strips the blanks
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

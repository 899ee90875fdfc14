// What the shell's same-host checks read from a parsed address, beyond the
// conformance data: the host text, ports, equality and failure texts.
#include <gtest/gtest.h>

#include <weburl/url.h>

namespace {

// The start-address rule: an https address whose host text is the panel host.
bool on_panel_host(std::string_view address) {
    auto url = weburl::parse(address);
    return url.ok() && url->scheme() == "https" && url->host_text() == std::string_view("app.kavel.io");
}

TEST(Url, HostTextIsTheNormalisedHostWithoutPort) {
    const std::pair<const char*, bool> cases[] = {
        {"https://app.kavel.io/app/other?x=1", true},
        {"https://APP.KAVEL.IO/", true},
        {"HTTPS://app.kavel.io/", true},
        {"  https://app.kavel.io/  ", true},
        {"https://app.kavel.io:8443/", true},
        {"https://user:secret@app.kavel.io/", true},
        {"https://app.kavel.io%2E/", false},  // decodes to the trailing-dot host
        {"https://app.kavel.io./", false},
        {"https://x.app.kavel.io/", false},
        {"https://kavel.io/", false},
        {"http://app.kavel.io/", false},
        {"wss://app.kavel.io/", false},
        {"/app/ventaro-lisk", false},
        {"app.kavel.io", false},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(on_panel_host(address), expected) << address;
}

TEST(Url, HostTextIsAbsentOnlyWithoutHost) {
    const std::pair<const char*, std::optional<std::string_view>> cases[] = {
        {"mailto:someone@kavel.io", std::nullopt},
        {"about:blank", std::nullopt},
        {"sc:/path", std::nullopt},
        {"file:///etc/hosts", ""},
        {"file://localhost/etc/hosts", ""},
        {"sc:///path", ""},
        {"sc://Host/", "Host"},  // opaque hosts keep their case
        {"https://[0:0::1]:8443/", "[::1]"},
        {"https://0x7f.1/", "127.0.0.1"},
        {"https://b\xC3\xBC"
         "cher.example/",
         "xn--bcher-kva.example"},
    };
    for (const auto& [address, host] : cases) {
        auto url = weburl::parse(address);
        ASSERT_TRUE(url.ok()) << address;
        EXPECT_EQ(url->host_text(), host) << address;
    }
}

TEST(Url, PortNumberIsAbsentForTheDefaultPort) {
    const std::tuple<const char*, std::optional<uint16_t>, const char*> cases[] = {
        {"https://h:8443/", 8443, "8443"}, {"https://h:443/", std::nullopt, ""}, {"https://h:0443/", std::nullopt, ""},
        {"http://h:443/", 443, "443"},     {"https://h:/", std::nullopt, ""},    {"sc://h:0/", 0, "0"},
    };
    for (const auto& [address, number, text] : cases) {
        auto url = weburl::parse(address);
        ASSERT_TRUE(url.ok()) << address;
        EXPECT_EQ(url->port_number(), number) << address;
        EXPECT_EQ(url->port(), text) << address;
    }
}

TEST(Url, EqualWhenTheSerialisationsAre) {
    auto a = weburl::parse("HTTPS://App.Kavel.io:443");
    auto b = weburl::parse("https://app.kavel.io/");
    auto c = weburl::parse("https://app.kavel.io/?");
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*b == *c);
}

TEST(Url, FailuresCarryAShortDescription) {
    for (const char* address :
         {"", "/relative", "//app.kavel.io/", "1http://x", "https://", "https://a:65536/", "https://a b/",
          "https://[::1/", "https://1.2.3.256/", "https://xn--a.example/", "sc://a:b@/"}) {
        auto url = weburl::parse(address);
        ASSERT_FALSE(url.ok()) << address << " parsed as " << url->href();
        EXPECT_FALSE(url.error().description.empty()) << address;
        EXPECT_LT(url.error().description.size(), 40u) << address;
    }
}

}  // namespace

// The capability's address patterns and window label globs.
#include <gtest/gtest.h>

#include <weburl/address_pattern.h>
#include <weburl/label_glob.h>

namespace {

struct PatternCase {
    const char* pattern;
    const char* address;
    bool admitted;
};

TEST(AddressPattern, AdmitsByExactSchemeAndHost) {
    const PatternCase cases[] = {
        {"https://app.kavel.io", "https://app.kavel.io/app/ventaro-lisk?standalone=1#top", true},
        {"https://app.kavel.io", "https://app.kavel.io", true},
        {"https://app.kavel.io", "https://APP.Kavel.IO/", true},
        {"https://app.kavel.io", "https://user:pw@app.kavel.io/", true},
        {"https://app.kavel.localhost", "https://app.kavel.localhost:8443/x", true},  // any port
        {"https://app.kavel.io", "http://app.kavel.io/", false},
        {"https://app.kavel.io", "wss://app.kavel.io/", false},
        {"https://app.kavel.io", "https://app.kavel.io./", false},
        {"https://app.kavel.io", "https://x.app.kavel.io/", false},
        {"https://app.kavel.io", "https://kavel.io/", false},
        {"https://app.kavel.io", "https://app.kavel.io.evil.example/", false},
        {"https://*.kavel.io", "https://games.kavel.io/", true},
        {"https://*.kavel.io", "https://a.b.c.kavel.io/deep/path?q=1#f", true},
        {"https://*.kavel.io", "https://GAMES.kavel.io:444/", true},
        {"https://*.kavel.io", "https://kavel.io/", false},
        {"https://*.kavel.io", "https://evilkavel.io/", false},
        {"https://*.kavel.io", "http://games.kavel.io/", false},
        {"https://*.kavel.io", "https://games.kavel.io.evil.example/", false},
        {"https://*.kavel.io", "https://kavel.io.games/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.address);
        auto pattern = weburl::AddressPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.ok()) << pattern.error().description;
        EXPECT_EQ(pattern->text(), c.pattern);
        auto address = weburl::parse(c.address);
        ASSERT_TRUE(address.ok()) << address.error().description;
        EXPECT_EQ(pattern->matches(*address), c.admitted);
    }
}

TEST(AddressPattern, HostlessAddressesAreNeverAdmitted) {
    auto pattern = weburl::AddressPattern::compile("https://*.kavel.io");
    ASSERT_TRUE(pattern.ok());
    for (const char* address : {"about:blank", "data:text/html,x.kavel.io", "sc:/x.kavel.io"}) {
        auto url = weburl::parse(address);
        ASSERT_TRUE(url.ok()) << address;
        EXPECT_FALSE(pattern->matches(*url)) << address;
    }
}

TEST(AddressPattern, RefusesTextsThatAreNotAnOrigin) {
    for (const char* text :
         {"app.kavel.io", "://app.kavel.io", "https://", "https://app.kavel.io/app", "https://app.kavel.io?x",
          "https://app.kavel.io#x", "https://u@app.kavel.io", "https://app.kavel.io:8443", "https://*",
          "https://a*.kavel.io", "https://*.*.kavel.io", "https://bad host"}) {
        EXPECT_FALSE(weburl::AddressPattern::compile(text).ok()) << text;
    }
}

struct GlobCase {
    const char* pattern;
    const char* label;
    bool matches;
};

TEST(LabelGlob, StarIsTheOnlyWildcardAndTheWholeLabelMustMatch) {
    const GlobCase cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "Main", false},
        {"main", "", false},
        {"kavel-battle-*", "kavel-battle-", true},
        {"kavel-battle-*", "kavel-battle-7", true},
        {"kavel-battle-*", "kavel-battle-a/b", true},
        {"kavel-battle-*", "kavel-battle", false},
        {"kavel-battle-*", "Kavel-battle-1", false},
        {"kavel-battle-*", "x-kavel-battle-1", false},
        {"private-*", "private-", true},
        {"private-*", "kavel-game", false},
        {"*", "", true},
        {"a*b*c", "aXXbYc", true},
        {"a*b*c", "aXXbY", false},
        {"a?c", "abc", false},  // '?', '[' and '\' stand for themselves
        {"a?c", "a?c", true},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
        {"a\\*", "a\\xyz", true},
        {"caf\xc3\xa9-*", "caf\xc3\xa9-1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weburl::label_glob_matches(c.pattern, c.label), c.matches) << c.pattern << " vs " << c.label;
    }
}

}  // namespace

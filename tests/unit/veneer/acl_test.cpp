#include <veneer/acl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veneer {
namespace {

// The shell's shape: every command holds the same four grants.
const std::vector<std::string> kWindows = {"main", "kavel-battle-*", "private-*"};

CommandGrant remote(std::string_view pattern, std::vector<std::string> windows = kWindows,
                    std::vector<std::string> webviews = {}) {
    auto compiled = weburl::AddressPattern::compile(pattern);
    EXPECT_TRUE(compiled.ok()) << pattern;
    return {RemoteContext{std::move(compiled).value()}, std::move(windows), std::move(webviews), std::nullopt};
}

std::vector<CommandGrant> four_grants() {
    return {
        {LocalContext{}, kWindows, {}, std::nullopt},
        remote("https://app.kavel.localhost"),
        remote("https://cdn.kavel.localhost"),
        remote("https://*.kavel.localhost"),
    };
}

AccessTable shell_table(bool covers_own_commands) {
    AccessTable table;
    for (const char* name : {"kavel_window_ctl", "tts_speak", "plugin:window|title"})
        table.allowed[name] = four_grants();
    // Only web views labelled "panel-*" may call this one, whatever their window.
    table.allowed["kavel_panel_only"] = {remote("https://app.kavel.localhost", {}, {"panel-*"})};
    table.denied["tts_speak"] = {remote("https://cdn.kavel.localhost", {"nothing-matches-this"})};
    table.covers_own_commands = covers_own_commands;
    return table;
}

constexpr int kRefused = -1;

struct Case {
    const char* command;
    const char* window;
    const char* address;
    std::vector<int> grants;        // indices into the command's grants; {kRefused} when refused
    const char* webview = nullptr;  // the window's label when null
    bool covers_own_commands = true;
};

const Case kCases[] = {
    // Origins.
    {"kavel_window_ctl", "main", "veneer://localhost/index.html", {0}},
    {"kavel_window_ctl", "main", "https://app.kavel.localhost/", {1, 3}},
    {"kavel_window_ctl", "main", "https://app.kavel.localhost:8443/app/ventaro-lisk?standalone=1&sv=1#top", {1, 3}},
    {"kavel_window_ctl", "main", "https://cdn.kavel.localhost/x.js", {2, 3}},
    {"kavel_window_ctl", "main", "https://a.b.c.kavel.localhost/deep", {3}},
    {"kavel_window_ctl", "main", "https://kavel.localhost/", {kRefused}},
    {"kavel_window_ctl", "main", "http://app.kavel.localhost/", {kRefused}},
    {"kavel_window_ctl", "main", "https://app.kavel.localhost.evil.test/", {kRefused}},
    {"kavel_window_ctl", "main", "https://localhost/", {kRefused}},
    {"kavel_window_ctl", "main", "veneer://elsewhere/index.html", {kRefused}},
    {"kavel_window_ctl", "main", "", {kRefused}},
    {"kavel_window_ctl", "main", "not an address", {kRefused}},
    {"kavel_window_ctl", "main", "about:blank", {kRefused}},
    // Window labels.
    {"kavel_window_ctl", "kavel-battle-", "https://app.kavel.localhost/", {1, 3}},
    {"kavel_window_ctl", "kavel-battle-7", "veneer://localhost/index.html", {0}},
    {"kavel_window_ctl", "private-", "https://cdn.kavel.localhost/", {2, 3}},
    {"kavel_window_ctl", "kavel-battle", "https://app.kavel.localhost/", {kRefused}},
    {"kavel_window_ctl", "Kavel-battle-x", "https://app.kavel.localhost/", {kRefused}},
    {"kavel_window_ctl", "main2", "https://app.kavel.localhost/", {kRefused}},
    {"kavel_window_ctl", "kavel-game", "veneer://localhost/index.html", {kRefused}},
    // Web view patterns go before window patterns.
    {"kavel_panel_only", "kavel-game", "https://app.kavel.localhost/", {0}, "panel-1"},
    {"kavel_panel_only", "main", "https://app.kavel.localhost/", {kRefused}},
    // A denial needs the context alone: the label it names does not matter.
    {"tts_speak", "main", "https://cdn.kavel.localhost/", {kRefused}},
    {"tts_speak", "main", "https://app.kavel.localhost/", {1, 3}},
    // Names not in the table.
    {"plugin:window|close", "main", "veneer://localhost/index.html", {kRefused}},
    {"kavel_undefined", "main", "veneer://localhost/index.html", {kRefused}},
    {"kavel_window_ctl ", "main", "veneer://localhost/index.html", {kRefused}},
    // A table that does not cover own commands: they pass with no grants,
    // while framework commands and denials still hold.
    {"kavel_undefined", "kavel-game", "https://elsewhere.test/", {}, nullptr, false},
    {"kavel_window_ctl", "kavel-game", "https://elsewhere.test/", {}, nullptr, false},
    {"kavel_window_ctl", "main", "https://app.kavel.localhost/", {1, 3}, nullptr, false},
    {"plugin:window|close", "main", "veneer://localhost/index.html", {kRefused}, nullptr, false},
    {"plugin:window|title", "kavel-game", "veneer://localhost/index.html", {kRefused}, nullptr, false},
    {"tts_speak", "main", "https://cdn.kavel.localhost/", {kRefused}, nullptr, false},
};

TEST(AccessCheck, AdmitsExactlyTheGrantsThatMatch) {
    const AccessTable covering = shell_table(true);
    const AccessTable not_covering = shell_table(false);
    for (const Case& c : kCases) {
        const AccessTable& table = c.covers_own_commands ? covering : not_covering;
        SCOPED_TRACE(std::string(c.command) + " from window " + c.window + " on \"" + c.address + "\"" +
                     (c.covers_own_commands ? "" : " (own commands not covered)"));
        auto result = check_access(table, c.command, c.window, c.webview ? c.webview : c.window, origin_of(c.address));
        if (c.grants == std::vector<int>{kRefused}) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), "Command " + std::string(c.command) + " not allowed by ACL");
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error();
        std::vector<int> indices;
        if (auto entry = table.allowed.find(c.command); entry != table.allowed.end())
            for (const CommandGrant* grant : result.value()) indices.push_back(int(grant - entry->second.data()));
        else
            EXPECT_TRUE(result.value().empty());
        EXPECT_EQ(indices, c.grants);
    }
}

TEST(AccessCheck, OnlyTheFrameworksOwnSchemeAndHostAreLocal) {
    EXPECT_TRUE(origin_of("veneer://localhost/index.html").local);
    EXPECT_TRUE(origin_of("veneer://localhost/").local);

    for (const char* address : {"https://app.kavel.localhost/", "veneer://other/", "https://localhost/"}) {
        CallOrigin origin = origin_of(address);
        EXPECT_FALSE(origin.local) << address;
        ASSERT_TRUE(origin.address.has_value()) << address;
    }
    CallOrigin unparsed = origin_of("");
    EXPECT_FALSE(unparsed.local);
    EXPECT_FALSE(unparsed.address.has_value());
}

}  // namespace
}  // namespace veneer

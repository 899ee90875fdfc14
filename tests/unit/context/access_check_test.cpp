// Calls through the framework's access check with the real table: which
// window, page and command get through.
#include <veneer/acl.h>

#include <gtest/gtest.h>

#include <context/app_context.h>

namespace {

// One question to the access check and its expected answer. Rows fill the members by position, and
// the first three share a type, so swapping address, window and command would still compile.
struct Call {
    const char* address;
    const char* window;
    const char* command;
    bool admitted;
};

// The window and command rows use this admitted address, so a refusal there comes from the label
// or the command and not from the origin.
constexpr const char* kPanel = "https://" TEST_WEB_HOST "/app/ventaro-lisk?standalone=1&sv=1.0.0.13";
// Not https, so the rows that admit it show a local page getting in without matching a host
// pattern.
constexpr const char* kAppPage = "veneer://localhost/index.html";

// Refused rows sit near admitted ones that differ in one part, which shows the rule that decides.
// The label "kavel-battle-" passes as the bare prefix, while "kavel-battle" lacks the final hyphen
// and fails. Among hosts, a name ending in a dot and TEST_DOMAIN passes, but TEST_DOMAIN alone, or
// with "not" glued to its front, does not.
const Call kCalls[] = {
    // Window labels: exact "main", or the two prefixes (alone included), case-sensitive.
    {kPanel, "main", "kavel_window_ctl", true},
    {kPanel, "kavel-game", "kavel_window_ctl", false},
    {kPanel, "kavel-battle-", "tts_speak", true},
    {kPanel, "kavel-battle-7", "tts_speak", true},
    {kPanel, "private-", "kavel_signin_state", true},
    {kPanel, "private-room", "plugin:event|listen", true},
    {kPanel, "kavel-battle", "tts_speak", false},
    {kPanel, "Kavel-battle-1", "tts_speak", false},
    {kPanel, "Main", "tts_speak", false},
    {kPanel, "main2", "tts_speak", false},
    {kPanel, "kavel-game", "plugin:event|listen", false},
    {kPanel, "", "tts_speak", false},

    // Origins: https on the three host patterns, any path, query, fragment or port.
    {"https://" TEST_WEB_HOST, "main", "kavel_gate_open", true},
    {"https://" TEST_WEB_HOST "/deep/path?q=1&r=2#fragment", "main", "kavel_gate_open", true},
    {"https://" TEST_WEB_HOST ":8443/app/ventaro-lisk", "main", "kavel_gate_open", true},
    {"https://" TEST_SECOND_HOST "/any", "main", "kavel_gate_open", true},
    {"https://games.eu." TEST_DOMAIN "/x", "main", "plugin:app|name", true},
    {"https://" TEST_DOMAIN "/", "main", "plugin:app|name", false},
    {"https://not" TEST_DOMAIN "/", "main", "plugin:app|name", false},
    {"https://" TEST_WEB_HOST ".example.com/", "main", "plugin:app|name", false},
    {"https://example.com/", "main", "plugin:app|name", false},
    {"http://" TEST_WEB_HOST "/app/ventaro-lisk", "main", "kavel_window_ctl", false},
    {"http://" TEST_WEB_HOST "/app/ventaro-lisk", "main", "plugin:window|title", false},
    {"wss://" TEST_WEB_HOST "/", "main", "plugin:window|title", false},
    {"about:blank", "main", "tts_available", false},
    {"not an address", "main", "tts_available", false},

    // The shell's own page is local, and still held to the window label.
    {kAppPage, "main", "kavel_window_ctl", true},
    {kAppPage, "main", "plugin:window|internal_toggle_maximize", true},
    {kAppPage, "kavel-game", "plugin:app|name", false},

    // Commands: the granted ones, whether or not anything carries them out.
    {kPanel, "main", "plugin:window|title", true},
    {kPanel, "main", "plugin:window|internal_toggle_maximize", true},
    {kPanel, "main", "plugin:app|veneer_version", true},
    {kPanel, "main", "plugin:webview|internal_toggle_devtools", true},
    {kPanel, "main", "plugin:tray|new", true},
    {kPanel, "main", "pemi_devtools", true},
    {kPanel, "main", "kavel_signin_forget_here", true},
    // Closed ones, and names that no manifest grants.
    {kPanel, "main", "plugin:window|set_title", false},
    {kPanel, "main", "plugin:window|close", false},
    {kPanel, "main", "plugin:window|minimize", false},
    {kPanel, "main", "plugin:window|maximize", false},
    {kPanel, "main", "plugin:window|set_size", false},
    {kPanel, "main", "plugin:window|start_dragging", false},
    {kPanel, "main", "plugin:webview|create_webview_window", false},
    {kPanel, "main", "plugin:webview|set_webview_zoom", false},
    {kPanel, "main", "plugin:app|app_show", false},
    {kPanel, "main", "plugin:window|no_such_command", false},
    {kPanel, "main", "plugin:Window|title", false},
    {kPanel, "main", "kavel_no_such_command", false},
    {kPanel, "main", "kavel-window-ctl", false},
};

TEST(AccessCheck, AdmitsOnlyGrantedCommandsFromAdmittedWindowsAndPages) {
    // Built once for the whole table, as the rows only read its access rules.
    const kavel::context::AppContext context = kavel::context::build_app_context(kavel::context::embedded_assets());
    for (const Call& call : kCalls) {
        // The checks below sit on the same source lines for every row, so this trace is what
        // identifies the failing call.
        SCOPED_TRACE(std::string(call.window) + " on " + call.address + " calls " + call.command);
        // The check takes the label in two separate arguments, here the same one. Text that is no
        // address also goes through origin_of and has to end in a refusal.
        auto result = veneer::check_access(context.framework.access, call.command, call.window, call.window,
                                           veneer::origin_of(call.address));
        if (call.admitted) {
            // ASSERT returns from the test body, so an unexpected refusal never reaches the access
            // to the value below, and later rows do not run.
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_FALSE(result->empty());
        } else {
            ASSERT_FALSE(result.ok());
            // Label, origin and command refusals share this text, which names the command but not
            // the rule that failed.
            EXPECT_EQ(result.error(), "Command " + std::string(call.command) + " not allowed by ACL");
        }
    }
}

}  // namespace

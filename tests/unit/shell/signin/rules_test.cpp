// The pure rules: the switch's value and the command-line mode selection.
#include <gtest/gtest.h>

#include <vector>

#include "signin/cli_hook.h"
#include "signin/signin_switch.h"

namespace kavel::shell {
namespace {

TEST(SigninSwitch, OnlyATrimmedZeroTurnsItOff) {
    struct Case {
        const char* value;
        bool off;
    } cases[] = {
        // clang-format off
        {nullptr, false},          {"", false},          {"1", false},
        {"00", false},             {"false", false},     {"off", false},
        {"no", false},             {"0x", false},        {"0 0", false},
        {"0\xFF", false},          {"\xEF\xBC\x90", false},  // full-width zero
        {"0", true},               {" 0 ", true},        {"0\n", true},
        {"\t\r\n0\v\f", true},     {"\xC2\xA0" "0" "\xE3\x80\x80", true},  // no-break, ideographic
        {"\xE2\x80\xA8" "0" "\xC2\x85", true},                            // line separator, NEL
        {"\xE2\x80\x8B" "0", false},                                      // zero-width space: not White_Space
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(switch_value_is_off(c.value), c.off);
    }
}

TEST(SigninSwitch, ReadsTheEnvironmentAtEveryCall) {
    ::setenv("KAVEL_SHARED_SIGNIN", " 0\n", 1);
    EXPECT_FALSE(shared_signin_enabled());
    ::setenv("KAVEL_SHARED_SIGNIN", "1", 1);
    EXPECT_TRUE(shared_signin_enabled());
    ::unsetenv("KAVEL_SHARED_SIGNIN");
    EXPECT_TRUE(shared_signin_enabled());
}

TEST(CliModeSelection, WholeExactArgumentsAnywhereAndStateWins) {
    struct Case {
        std::vector<const char*> argv;
        CliMode mode;
    } cases[] = {
        {{"shell"}, CliMode::none},
        {{"shell", "https://app.kavel.localhost/app/x"}, CliMode::none},
        {{"shell", "--kavel-signout"}, CliMode::signout},
        {{"shell", "https://app.kavel.localhost/", "x", "--kavel-signout"}, CliMode::signout},
        {{"shell", "--kavel-signin-state"}, CliMode::state},
        {{"shell", "--kavel-signout", "--kavel-signin-state"}, CliMode::state},
        {{"shell", "--kavel-signin-state", "--kavel-signout"}, CliMode::state},
        {{"--kavel-signout"}, CliMode::signout},  // the program name counts too
        {{"shell", "--kavel-signout=1"}, CliMode::none},
        {{"shell", "--KAVEL-SIGNOUT"}, CliMode::none},
        {{"shell", "--kavel-signin-state "}, CliMode::none},
        {{"shell", "-kavel-signout"}, CliMode::none},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const char* a : c.argv) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(select_cli_mode(static_cast<int>(c.argv.size()), c.argv.data()), c.mode);
    }
}

}  // namespace
}  // namespace kavel::shell

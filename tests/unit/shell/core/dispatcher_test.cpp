/*
 * Checks the table of the shell's own commands and the way a call is routed through it, without
 * any window. Lookups cover which names exist and whether each has an inline or a task body. The
 * calls go through invoke_own_command with an app handle made from null, and a small recorder
 * keeps the answer for inspection. They therefore stick to calls that are unknown or refused
 * early. The rule that ties the table to the granted names is tried on short made-up lists.
 */
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/dispatcher.h"

namespace kavel::shell {
namespace {

using veneer::Json;

TEST(Dispatcher, SeventeenNamesEachWithOneRoute) {
    struct Case {
        const char* name;
        bool task;
    };
    const Case table[] = {
        {"tts_stop", false},
        {"tts_speak", false},
        {"tts_available", false},
        {"kavel_gate_open", false},
        {"kavel_gate_show", false},
        {"kavel_app_ready", false},
        {"kavel_window_ctl", true},
        {"kavel_open_window", true},
        {"kavel_signin_mint", true},
        {"kavel_update_begin", false},
        {"kavel_update_chunk", false},
        {"kavel_signin_share", true},
        {"kavel_signin_state", false},
        {"kavel_signin_forget", true},
        {"kavel_update_install", false},
        {"kavel_open_app_window", false},
        {"kavel_signin_forget_here", true},
    };
    // Equal sizes plus a successful lookup of each distinct name below mean that the table holds
    // no command this list lacks. Adding a command means adding a row here.
    ASSERT_EQ(own_command_table().size(), std::size(table));
    for (const Case& c : table) {
        const OwnCommand* command = find_own_command(c.name);
        // Fatal, because the lines after it dereference the pointer.
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(command->task_body != nullptr, c.task) << c.name;
        // Comparing two truth values with "not equal" is an exclusive or: exactly one of the
        // bodies is set, never both and never neither.
        EXPECT_NE(command->inline_body != nullptr, command->task_body != nullptr) << c.name;
    }
    // Two names, one function: opening and showing the gate must stay the same action.
    EXPECT_EQ(find_own_command("kavel_gate_show")->inline_body, find_own_command("kavel_gate_open")->inline_body);
}

TEST(Dispatcher, OnlyWholeExactNamesMatch) {
    // Near misses first: a trailing blank, other case, a name cut by one letter, a leading blank.
    // They rule out trimming, case folding and prefix matching. The rest are names that have no
    // entry in this table.
    for (const char* name : {"tts_stop ", "TTS_STOP", "tts_sto", "kavel_gate_ope", " tts_speak", "pemi_devtools",
                             "pemi_private_window", "pemi_set_options", "", "plugin:app|version"})
        EXPECT_EQ(find_own_command(name), nullptr) << name;
}

// The table's names are checked against the manifest's when the shell is
// compiled; this shows that the check refuses each way the two can part.
TEST(Dispatcher, TableAndManifestNamesMustSplitExactly) {
    using Names = std::vector<std::string_view>;
    struct Case {
        Names commands, without_body, granted;
        bool splits;
    };
    const Case cases[] = {
        {{"a", "b"}, {"p"}, {"a", "b", "p"}, true},
        {{"a", "b"}, {}, {"a", "b"}, true},
        {{"a", "x"}, {"p"}, {"a", "p"}, false},  // a body the access check would refuse
        {{"a"}, {"p"}, {"a", "b", "p"}, false},  // a grant that nothing answers
        {{"a", "p"}, {"p"}, {"a", "p"}, false},  // a body for a name said to have none
        {{"a"}, {"p"}, {"a"}, false},            // "without body" for a name not granted
        {{"a", "a"}, {}, {"a"}, false},          // one name, two bodies
    };
    for (const Case& c : cases) {
        std::vector<OwnCommand> commands;
        // The bodies can stay null, as the outcome depends on the names alone.
        for (std::string_view name : c.commands) commands.push_back({name, nullptr, nullptr});
        // In the last case both sides hold the same set, just "a", yet the split must fail, so
        // repeated names may not be folded together before comparing.
        EXPECT_EQ(splits_granted_names(commands, c.without_body, c.granted), c.splits)
            << ::testing::PrintToString(c.commands) << " / " << ::testing::PrintToString(c.granted);
    }
}

// A call answered into `answer`, from no window: these bodies refuse before
// they would look at one.
struct Call {
    // Empty until the responder is used, which tells an unanswered call from a rejected one.
    std::optional<veneer::Answer> answer;
    veneer::Invoke invoke;

    Call(std::string command, veneer::Payload payload) {
        invoke.command = std::move(command);
        invoke.payload = std::move(payload);
        // The responder keeps a pointer to this object, so a Call must stay where it was built
        // until the answer has arrived; a copy or move would leave the answer going to the old
        // place.
        invoke.responder = veneer::Responder([this](veneer::Answer a) { answer = std::move(a); });
    }
    // Unanswered and successful calls both give the placeholder text, so a comparison fails
    // readably and an empty optional is never dereferenced.
    std::string rejection() const { return answer && !answer->ok() ? answer->error() : "(no rejection)"; }
};

TEST(Dispatcher, NameOutsideTheTableLeavesTheCallUnanswered) {
    veneer::AppHandle app(nullptr);
    Call call("pemi_devtools", Json::object());
    // False means that the name was not found here. The responder must then still be unused, so
    // that the caller can pass the call on or answer it.
    EXPECT_FALSE(invoke_own_command(call.invoke, app));
    EXPECT_FALSE(call.answer);
    EXPECT_FALSE(call.invoke.responder.answered());
}

// Each rejection names the argument at fault. In the third case `text` is valid and `rate` is not,
// so the message has to move on to `rate`. An array has no keys and counts as a missing one, while
// a bytes payload gets a text of its own.
TEST(Dispatcher, InlineArgumentsRejectedBeforeTheBodyRuns) {
    veneer::AppHandle app(nullptr);
    struct Case {
        const char* command;
        veneer::Payload payload;
        std::string rejection_start;
    };
    const Case cases[] = {
        {"tts_speak", Json::object(),
         "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
        {"tts_speak", Json{{"text", 5}}, "invalid args `text` for command `tts_speak`: "},
        {"tts_speak", Json{{"text", "hi"}, {"rate", "fast"}}, "invalid args `rate` for command `tts_speak`: "},
        {"kavel_open_app_window", Json::array(),
         "invalid args `url` for command `kavel_open_app_window`: command kavel_open_app_window missing required "
         "key url"},
        {"kavel_open_app_window", Json{{"url", nullptr}}, "invalid args `url` for command `kavel_open_app_window`: "},
        {"kavel_open_app_window", veneer::Bytes{1, 2},
         "invalid args `url` for command `kavel_open_app_window`: command kavel_open_app_window expected a value "
         "for key url but the IPC call used a bytes payload"},
    };
    for (const Case& c : cases) {
        Call call(c.command, c.payload);
        // True says that the command was found and the call dealt with, not that it succeeded:
        // these calls are all rejected.
        EXPECT_TRUE(invoke_own_command(call.invoke, app));
        // Compared by its start, since some rows leave the parser's reason after the colon open.
        EXPECT_TRUE(call.rejection().starts_with(c.rejection_start)) << c.command << ": " << call.rejection();
    }
}

TEST(Dispatcher, NewProcessOnlyForHttpsOnThePanelHost) {
    veneer::AppHandle app(nullptr);
    // A path alone does not parse without a base, so it is a bad address. A mailto address does
    // parse but has no host, so it is refused as foreign, and so is plain http on the right host.
    const std::pair<const char*, const char*> cases[] = {
        {"", "bad address"},
        {"/app/ventaro-lisk", "bad address"},
        {"http://app.kavel.localhost/app/x", "foreign host refused"},
        {"https://sub.app.kavel.localhost/app/x", "foreign host refused"},
        {"https://cdn.kavel.localhost/app/x", "foreign host refused"},
        {"mailto:someone@app.kavel.localhost", "foreign host refused"},
    };
    for (const auto& [url, rejection] : cases) {
        Call call("kavel_open_app_window", Json{{"url", url}});
        EXPECT_TRUE(invoke_own_command(call.invoke, app));
        // These texts are compared whole, unlike the argument errors above.
        EXPECT_EQ(call.rejection(), rejection) << url;
    }
}

}  // namespace
}  // namespace kavel::shell

#include <veneer/args.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace veneer::args {
namespace {

// Each taker shows what it took as text: the value, "none", or the rejection.
using Taker = std::function<std::string(const Invoke&, std::string_view)>;

template <class T>
std::string shown(const Arg<T>& arg, std::function<std::string(const T&)> show) {
    return arg.ok() ? show(arg.value()) : arg.error();
}

template <class T>
std::function<std::string(const std::optional<T>&)> optional(std::function<std::string(const T&)> show) {
    return [show](const std::optional<T>& value) { return value ? show(*value) : std::string("none"); };
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string number(const double& value) { return std::to_string(value); }
std::string unsigned_number(const std::uint64_t& value) { return std::to_string(value); }
std::string flag(const bool& value) { return value ? "true" : "false"; }

const Taker kText = [](const Invoke& c, std::string_view k) { return shown<std::string>(required_text(c, k), quoted); };
const Taker kOptionalText = [](const Invoke& c, std::string_view k) {
    return shown<std::optional<std::string>>(optional_text(c, k), optional<std::string>(quoted));
};
const Taker kNumber = [](const Invoke& c, std::string_view k) {
    return shown<std::optional<double>>(optional_number(c, k), optional<double>(number));
};
const Taker kU64 = [](const Invoke& c, std::string_view k) {
    return shown<std::optional<std::uint64_t>>(optional_u64(c, k), optional<std::uint64_t>(unsigned_number));
};
// Taken out of a copy, so that every row starts from the same call.
const Taker kTakenText = [](const Invoke& c, std::string_view k) {
    Invoke own = c;
    return shown<std::string>(take_required_text(own, k), quoted);
};
const Taker kBool = [](const Invoke& c, std::string_view k) { return shown<bool>(required_bool(c, k), flag); };

struct Case {
    const char* taker_name;
    const Taker& take;
    const char* command;
    Payload payload;
    const char* key;
    std::string expected;
};

Json parsed(const char* text) { return Json::parse(text); }

const std::string kBytesDetail = "but the IPC call used a bytes payload";

TEST(Arguments, TakeValuesOrRejectWithTheWholeText) {
    const Case cases[] = {
        {"text", kText, "tts_speak", parsed(R"({"text":"hello"})"), "text", "\"hello\""},
        {"text", kText, "tts_speak", parsed(R"({})"), "text",
         "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
        {"text", kText, "tts_speak", parsed(R"({"text":5})"), "text",
         "invalid args `text` for command `tts_speak`: invalid type: integer `5`, expected a string"},
        {"text", kText, "tts_speak", parsed(R"({"text":null})"), "text",
         "invalid args `text` for command `tts_speak`: invalid type: null, expected a string"},
        {"text", kText, "tts_speak", parsed(R"({"text":["a"]})"), "text",
         "invalid args `text` for command `tts_speak`: invalid type: sequence, expected a string"},
        {"text", kText, "kavel_update_chunk", Bytes{1, 2, 3}, "data",
         "invalid args `data` for command `kavel_update_chunk`: command kavel_update_chunk expected a value for "
         "key data " + kBytesDetail},
        {"text", kText, "tts_speak", parsed(R"(["text"])"), "text",
         "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},

        {"taken text", kTakenText, "kavel_update_chunk", parsed(R"({"data":"QUJD"})"), "data", "\"QUJD\""},
        {"taken text", kTakenText, "kavel_update_chunk", parsed(R"({})"), "data",
         "invalid args `data` for command `kavel_update_chunk`: command kavel_update_chunk missing required key "
         "data"},
        {"taken text", kTakenText, "kavel_update_chunk", parsed(R"({"data":null})"), "data",
         "invalid args `data` for command `kavel_update_chunk`: invalid type: null, expected a string"},
        {"taken text", kTakenText, "kavel_update_chunk", Bytes{1}, "data",
         "invalid args `data` for command `kavel_update_chunk`: command kavel_update_chunk expected a value for "
         "key data " + kBytesDetail},

        {"optional text", kOptionalText, "tts_speak", parsed(R"({"lang":"fa-IR"})"), "lang", "\"fa-IR\""},
        {"optional text", kOptionalText, "tts_speak", parsed(R"({"lang":null})"), "lang", "none"},
        {"optional text", kOptionalText, "tts_speak", parsed(R"({})"), "lang", "none"},
        {"optional text", kOptionalText, "tts_speak", parsed(R"("a string payload")"), "lang", "none"},
        {"optional text", kOptionalText, "tts_speak", parsed(R"({"lang":{"x":1}})"), "lang",
         "invalid args `lang` for command `tts_speak`: invalid type: map, expected a string"},
        {"optional text", kOptionalText, "tts_speak", Bytes{}, "lang",
         "invalid args `lang` for command `tts_speak`: command tts_speak expected a value for key lang " +
             kBytesDetail},

        {"number", kNumber, "tts_speak", parsed(R"({"rate":1.5})"), "rate", number(1.5)},
        {"number", kNumber, "tts_speak", parsed(R"({"rate":2})"), "rate", number(2)},
        {"number", kNumber, "tts_speak", parsed(R"({"rate":-3})"), "rate", number(-3)},
        {"number", kNumber, "tts_speak", parsed(R"({"rate":null})"), "rate", "none"},
        {"number", kNumber, "tts_speak", parsed(R"({"rate":"fast"})"), "rate",
         "invalid args `rate` for command `tts_speak`: invalid type: string \"fast\", expected f64"},
        {"number", kNumber, "tts_speak", parsed(R"({"rate":true})"), "rate",
         "invalid args `rate` for command `tts_speak`: invalid type: boolean `true`, expected f64"},

        {"u64", kU64, "kavel_update_begin", parsed(R"({"total":18446744073709551615})"), "total",
         "18446744073709551615"},
        {"u64", kU64, "kavel_update_begin", parsed(R"({"total":0})"), "total", "0"},
        {"u64", kU64, "kavel_update_begin", Json{{"total", 7}}, "total", "7"},  // a signed integer built in code
        {"u64", kU64, "kavel_update_begin", parsed(R"({"total":null})"), "total", "none"},
        {"u64", kU64, "kavel_update_begin", parsed(R"({})"), "total", "none"},
        {"u64", kU64, "kavel_update_begin", parsed(R"([1, 2])"), "total", "none"},
        {"u64", kU64, "kavel_update_begin", parsed(R"({"total":-5})"), "total",
         "invalid args `total` for command `kavel_update_begin`: invalid value: integer `-5`, expected u64"},
        {"u64", kU64, "kavel_update_begin", parsed(R"({"total":1.5})"), "total",
         "invalid args `total` for command `kavel_update_begin`: invalid type: floating point `1.5`, expected u64"},
        {"u64", kU64, "kavel_update_begin", parsed(R"({"total":"5"})"), "total",
         "invalid args `total` for command `kavel_update_begin`: invalid type: string \"5\", expected u64"},

        {"bool", kBool, "kavel_window_ctl", parsed(R"({"on":false})"), "on", "false"},
        {"bool", kBool, "kavel_window_ctl", parsed(R"({"on":0})"), "on",
         "invalid args `on` for command `kavel_window_ctl`: invalid type: integer `0`, expected a boolean"},
        {"bool", kBool, "kavel_window_ctl", parsed(R"({})"), "on",
         "invalid args `on` for command `kavel_window_ctl`: command kavel_window_ctl missing required key on"},
    };
    for (const Case& c : cases) {
        Invoke call{.command = c.command, .payload = c.payload};
        SCOPED_TRACE(std::string(c.taker_name) + " `" + c.key + "` of " +
                     (std::holds_alternative<Bytes>(c.payload) ? "bytes" : std::get<Json>(c.payload).dump()));
        EXPECT_EQ(c.take(call, c.key), c.expected);
    }
}

// Taking moves the text out: the call keeps the member, emptied.
TEST(Arguments, TakingLeavesTheMemberEmpty) {
    Invoke call{.command = "kavel_update_chunk", .payload = Json{{"data", std::string(100, 'Q')}}};
    auto data = take_required_text(call, "data");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(*data, std::string(100, 'Q'));
    EXPECT_EQ(std::get<Json>(call.payload), (Json{{"data", ""}}));
}

// The found value is quoted as JSON, so a text the page sent cannot break
// the rejection's shape, even when it is not valid UTF-8.
TEST(Arguments, RejectionQuotesTheValueItFound) {
    Invoke call{.command = "tts_speak", .payload = Json{{"rate", "a\"b\n\xff"}}};
    auto rate = optional_number(call, "rate");
    ASSERT_FALSE(rate.ok());
    EXPECT_EQ(rate.error(),
              "invalid args `rate` for command `tts_speak`: invalid type: string \"a\\\"b\\n\xEF\xBF\xBD\", "
              "expected f64");
}

}  // namespace
}  // namespace veneer::args

#include <veneer/args.h>

#include <functional>
#include <string>
#include <vector>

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
const Taker kRequiredNumber = [](const Invoke& c, std::string_view k) {
    return shown<double>(required_number(c, k), number);
};
const Taker kRequiredU64 = [](const Invoke& c, std::string_view k) {
    return shown<std::uint64_t>(required_u64(c, k), unsigned_number);
};
const Taker kOptionalBool = [](const Invoke& c, std::string_view k) {
    return shown<std::optional<bool>>(optional_bool(c, k), optional<bool>(flag));
};
const Taker kTextList = [](const Invoke& c, std::string_view k) {
    return shown<std::vector<std::string>>(required_text_list(c, k), [](const std::vector<std::string>& list) {
        std::string out;
        for (const auto& text : list) out += quoted(text);
        return out;
    });
};
const Taker kByteList = [](const Invoke& c, std::string_view k) {
    return shown<std::vector<std::uint8_t>>(required_byte_list(c, k), [](const std::vector<std::uint8_t>& list) {
        std::string out;
        for (std::uint8_t byte : list) out += std::to_string(byte) + ";";
        return out;
    });
};
const Taker kMember = [](const Invoke& c, std::string_view k) {
    return shown<const Json*>(optional_member(c, k),
                              [](const Json* const& value) { return value ? value->dump() : std::string("none"); });
};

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
         "key data " +
             kBytesDetail},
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
         "key data " +
             kBytesDetail},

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

        // The required forms of the optional takers: absent and null are both missing.
        {"required number", kRequiredNumber, "plugin:window|monitor_from_point", parsed(R"({"x":-2.5})"), "x",
         number(-2.5)},
        {"required number", kRequiredNumber, "plugin:window|monitor_from_point", parsed(R"({"x":null})"), "x",
         "invalid args `x` for command `plugin:window|monitor_from_point`: command "
         "plugin:window|monitor_from_point missing required key x"},
        {"required number", kRequiredNumber, "plugin:window|monitor_from_point", parsed(R"({"x":"1"})"), "x",
         "invalid args `x` for command `plugin:window|monitor_from_point`: invalid type: string \"1\", expected f64"},
        {"required u64", kRequiredU64, "plugin:resources|close", parsed(R"({"rid":3})"), "rid", "3"},
        {"required u64", kRequiredU64, "plugin:resources|close", parsed(R"({})"), "rid",
         "invalid args `rid` for command `plugin:resources|close`: command plugin:resources|close missing required "
         "key rid"},
        {"required u64", kRequiredU64, "plugin:resources|close", parsed(R"({"rid":-1})"), "rid",
         "invalid args `rid` for command `plugin:resources|close`: invalid value: integer `-1`, expected u64"},
        {"optional bool", kOptionalBool, "plugin:menu|new", parsed(R"({"enabled":true})"), "enabled", "true"},
        {"optional bool", kOptionalBool, "plugin:menu|new", parsed(R"({"enabled":null})"), "enabled", "none"},
        {"optional bool", kOptionalBool, "plugin:menu|new", parsed(R"({"enabled":"yes"})"), "enabled",
         "invalid args `enabled` for command `plugin:menu|new`: invalid type: string \"yes\", expected a boolean"},

        // Lists are taken whole or refused whole.
        {"text list", kTextList, "plugin:path|join", parsed(R"({"paths":["a","b"]})"), "paths", "\"a\"\"b\""},
        {"text list", kTextList, "plugin:path|join", parsed(R"({"paths":[]})"), "paths", ""},
        {"text list", kTextList, "plugin:path|join", parsed(R"({"paths":["a",1]})"), "paths",
         "invalid args `paths` for command `plugin:path|join`: invalid type, expected a sequence of strings"},
        {"text list", kTextList, "plugin:path|join", parsed(R"({"paths":"a"})"), "paths",
         "invalid args `paths` for command `plugin:path|join`: invalid type, expected a sequence of strings"},
        {"text list", kTextList, "plugin:path|join", parsed(R"({"paths":null})"), "paths",
         "invalid args `paths` for command `plugin:path|join`: command plugin:path|join missing required key paths"},
        {"byte list", kByteList, "plugin:image|new", parsed(R"({"rgba":[0,255,7]})"), "rgba", "0;255;7;"},
        {"byte list", kByteList, "plugin:image|new", parsed(R"({"rgba":[0,256]})"), "rgba",
         "invalid args `rgba` for command `plugin:image|new`: invalid type, expected a sequence of u8"},
        {"byte list", kByteList, "plugin:image|new", parsed(R"({"rgba":[-1]})"), "rgba",
         "invalid args `rgba` for command `plugin:image|new`: invalid type, expected a sequence of u8"},
        {"byte list", kByteList, "plugin:image|new", parsed(R"({"rgba":[1.0]})"), "rgba",
         "invalid args `rgba` for command `plugin:image|new`: invalid type, expected a sequence of u8"},
        {"byte list", kByteList, "plugin:image|new", Bytes{1}, "rgba",
         "invalid args `rgba` for command `plugin:image|new`: command plugin:image|new expected a value for key "
         "rgba " +
             kBytesDetail},

        {"member", kMember, "plugin:menu|popup", parsed(R"({"at":{"x":1}})"), "at", R"({"x":1})"},
        {"member", kMember, "plugin:menu|popup", parsed(R"({"at":null})"), "at", "none"},
        {"member", kMember, "plugin:menu|popup", parsed(R"([{"at":1}])"), "at", "none"},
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

TEST(Arguments, OneWordingForEveryRejection) {
    Invoke call{.command = "plugin:menu|new"};
    EXPECT_EQ(rejection("target", "emit_to", "expected a window label"),
              "invalid args `target` for command `emit_to`: expected a window label");
    EXPECT_EQ(rejection(call, "kind", "unknown menu kind `Bar`"),
              "invalid args `kind` for command `plugin:menu|new`: unknown menu kind `Bar`");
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

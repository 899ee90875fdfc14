#include "plain_object.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veneer::detail {
namespace {

// What the reader gives must be exactly what the general reader gives.
void expect_same_as_general_reader(const std::string& text, const std::optional<Json>& plain) {
    if (!plain) return;
    Json general = Json::parse(text, nullptr, false);
    ASSERT_FALSE(general.is_discarded()) << "read a text the general reader refuses: " << text;
    EXPECT_EQ(*plain, general) << text;
}

TEST(PlainObject, ReadsOnlyObjectsOfPlainTexts) {
    const std::string block(32, 'Q');
    struct Case {
        std::string text;
        bool plain;  // read here; else left to the general reader
    };
    for (const Case& c : std::vector<Case>{
             {"{}", true},
             {R"({"data":"QUJD"})", true},
             {R"({"a":"1","b":"","c":" x/+= "})", true},
             {R"({"a":"first","a":"last"})", true},
             {R"({"":""})", true},
             {"{\"del\":\"\x7f\"}", true},
             {"{\"data\":\"" + block + block + "\"}", true},
             {"{\"data\":\"" + block + "Q\"}", true},
             // Blanks between the parts, escapes, numbers, nesting: the general reader's.
             {"{ }", false},
             {" {}", false},
             {"{} ", false},
             {R"({"a": "b"})", false},
             {R"({"a":"b" })", false},
             {R"({"a":"b\"c"})", false},
             {R"({"a":"\u0041"})", false},
             {"{\"data\":\"" + block + "\\n" + block + "\"}", false},
             {R"({"a":"b","n":1})", false},
             {R"({"a":{"b":"c"}})", false},
             {R"({"total":null})", false},
             {"{\"a\":\"\xc3\xa9\"}", false},
             {"[]", false},
             {"\"{}\"", false},
             // Not JSON at all.
             {"{", false},
             {R"({"a":"b")", false},
             {R"({"a":"b"})", true},
             {R"({"a":"b"}})", false},
             {R"({"a":"b",})", false},
             {R"({"a","b"})", false},
             {R"({"a":})", false},
             {"{\"a\":\"tab\there\"}", false},
             {"{\"a\":\"\xff\"}", false},
             {"{\"a\":\"" + block + "\x01\"}", false},
         }) {
        auto plain = read_plain_object(c.text);
        EXPECT_EQ(plain.has_value(), c.plain) << c.text;
        expect_same_as_general_reader(c.text, plain);
    }
}

// Objects made of the bytes that matter to the reader's rules, in random
// places: whatever it reads, the general reader reads the same.
TEST(PlainObject, AgreesWithTheGeneralReaderOnMixedTexts) {
    const std::vector<std::string> pieces = {
        "a", "Z", "0", "+",    " ",    "\"",   "\\",       "\\\"", "\\u0041",           ":",
        ",", "{", "}", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff", std::string(40, 'Q')};
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto text = [&] {
        std::string out;
        for (std::size_t n = pick(4); n > 0; --n) out += pieces[pick(pieces.size())];
        return out;
    };
    int read = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string object = "{";
        for (std::size_t members = pick(4); members > 0; --members) {
            if (object.size() > 1) object += pick(8) ? "," : text();
            object += "\"" + text() + "\"" + (pick(8) ? ":" : text()) + "\"" + text() + "\"";
        }
        object += pick(8) ? "}" : text();
        auto plain = read_plain_object(object);
        read += plain.has_value();
        expect_same_as_general_reader(object, plain);
        if (HasFailure()) return;
    }
    EXPECT_GT(read, 1000);  // the mix reaches the reader's own path, not only the general one
}

}  // namespace
}  // namespace veneer::detail

/*
 * Checks how shared records are parsed, validated and written. Tables of JSON texts and field
 * values go through the parser, the validator and the maker, so that all three are held to one set
 * of rules. The constants at the top are valid JSON fragments from which good and broken texts are
 * put together. The last test compares the exact text of written records and reads one back.
 */
#include <shared_signin/shared_record.h>

#include <gtest/gtest.h>

#include <vector>

#include <shared_signin/clock.h>

namespace kavel::signin {
namespace {

// 23 bytes long, above the minimum of 16 that FieldRules pins down, so cases that use it unchanged
// do not fail because of the token.
const std::string kToken = "abcDEF0123456789+-./=_~";  // every allowed kind of byte

std::string object(const std::string& members) { return "{" + members + "}"; }
// Fragments without braces, so a case can leave out, repeat or reorder members. These globals are
// built from top to bottom: kTok needs kToken and kBase needs all three fragments, so their order
// must stay.
const std::string kV = "\"v\":1", kUser = "\"user_id\":\"u_42\"", kTok = "\"refresh_token\":\"" + kToken + "\"";
const std::string kBase = kV + "," + kUser + "," + kTok;

// An object may have unknown keys and any key order, but a key seen twice voids the record even
// when the values are equal. The array form goes by position: v, user_id, refresh_token and an
// optional updated_at, so three or four elements pass while two or five fail.
TEST(SharedRecord, ReadingRules) {
    struct Case {
        const char* name;
        std::string text;
        // A missing updated_at gives a record with 0, which is not the same as no record.
        std::optional<std::int64_t> updated_at;  // nullopt: no record
    };
    // Left open, so that a case can close it after three elements or add more.
    const std::string arr3 = "[1,\"u_42\",\"" + kToken + "\"";
    // Keys are compared after decoding, so an escaped v repeats v, while a repeat inside a skipped
    // value does not count. 9223372036854775808 is one past the highest 64-bit value and fails;
    // the lowest value just fits. The NUL case passes its length of 8, since a plain literal would
    // end at the NUL and add nothing.
    const Case cases[] = {
        {"all four keys", object(kBase + ",\"updated_at\":99"), 99},
        {"keys in any order", object("\"updated_at\":-5," + kTok + "," + kUser + "," + kV), -5},
        {"updated_at missing", object(kBase), 0},
        {"unknown key with nested value skipped", object(kBase + ",\"x\":[{\"v\":2,\"v\":3},[],null]"), 0},
        {"unknown scalar keys skipped", object("\"a\":null,\"b\":true,\"c\":1.5," + kBase), 0},
        {"white space around", " \t\r\n" + object(kBase) + "\n ", 0},
        {"escapes decoded before the rules", object(kV + ",\"user_id\":\"u\\u005f42\"," + kTok), 0},
        {"array of four", arr3 + ",5]", 5},
        {"array of three", arr3 + "]", 0},
        {"user_id twice, same value", object(kBase + "," + kUser), std::nullopt},
        {"unknown key twice", object(kBase + ",\"x\":1,\"x\":1"), std::nullopt},
        {"duplicate through an escape", object(kBase + ",\"\\u0076\":1"), std::nullopt},
        {"array of five", arr3 + ",5,6]", std::nullopt},
        {"array of two", "[1,\"u_42\"]", std::nullopt},
        {"array element of wrong type", "[1,\"u_42\",\"" + kToken + "\",\"5\"]", std::nullopt},
        {"nested array element", "[1,[\"u_42\"],\"" + kToken + "\"]", std::nullopt},
        {"v is 2", object("\"v\":2," + kUser + "," + kTok), std::nullopt},
        {"v is 1.0", object("\"v\":1.0," + kUser + "," + kTok), std::nullopt},
        {"v is 1e0", object("\"v\":1e0," + kUser + "," + kTok), std::nullopt},
        {"v is \"1\"", object("\"v\":\"1\"," + kUser + "," + kTok), std::nullopt},
        {"v is 256", object("\"v\":256," + kUser + "," + kTok), std::nullopt},
        {"v is null", object("\"v\":null," + kUser + "," + kTok), std::nullopt},
        {"v missing", object(kUser + "," + kTok), std::nullopt},
        {"user_id missing", object(kV + "," + kTok), std::nullopt},
        {"refresh_token missing", object(kV + "," + kUser), std::nullopt},
        {"updated_at null", object(kBase + ",\"updated_at\":null"), std::nullopt},
        {"updated_at fraction", object(kBase + ",\"updated_at\":1.5"), std::nullopt},
        {"updated_at past 64 bits", object(kBase + ",\"updated_at\":9223372036854775808"), std::nullopt},
        {"updated_at lowest", object(kBase + ",\"updated_at\":-9223372036854775808"), INT64_MIN},
        {"user_id a number", object(kV + ",\"user_id\":42," + kTok), std::nullopt},
        {"trailing text", object(kBase) + "x", std::nullopt},
        {"NUL and text after the value", object(kBase) + std::string("\0{\"v\":9}", 8), std::nullopt},
        {"two values", object(kBase) + object(kBase), std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF" + object(kBase), std::nullopt},
        {"form feed is not JSON white space", "\f" + object(kBase), std::nullopt},
        {"bare string", "\"" + kToken + "\"", std::nullopt},
        {"empty", "", std::nullopt},
        {"not JSON", "{v:1}", std::nullopt},
    };
    for (const Case& c : cases) {
        auto record = parse_shared_record(c.text);
        // A mismatch ends the test here, so past the next line both the record and c.updated_at
        // hold a value.
        ASSERT_EQ(record.has_value(), c.updated_at.has_value()) << c.name;
        if (!record) continue;
        EXPECT_EQ(record->v, 1) << c.name;
        EXPECT_EQ(record->user_id, "u_42") << c.name;
        EXPECT_EQ(record->refresh_token, kToken) << c.name;
        EXPECT_EQ(record->updated_at, *c.updated_at) << c.name;
    }
}

// Pins each length from both sides: 1 to 64 for user_id, 16 to 4096 bytes for the token.
TEST(SharedRecord, FieldRules) {
    struct Case {
        std::string user_id, token;
        bool valid;
    };
    // The last three tokens are 16 or 17 bytes long, so their length is fine and only the added
    // character can make them fail.
    const Case cases[] = {
        {"u", std::string(16, 'a'), true},
        {std::string(64, 'Z'), std::string(4096, '~'), true},
        {"A-z_9", kToken, true},
        {std::string(65, 'a'), kToken, false},
        {"", kToken, false},
        {"u.1", kToken, false},
        {"u@1", kToken, false},
        {"u", std::string(15, 'a'), false},
        {"u", std::string(4097, 'a'), false},
        {"u", std::string(15, 'a') + " ", false},
        {"u", std::string(15, 'a') + "%", false},
        {"u", std::string(15, 'a') + "\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        // Filled in directly, because make_shared_record returns nothing for bad fields and the
        // validator and the writer have to be given them.
        SharedRecord r{1, c.user_id, c.token, 0};
        EXPECT_EQ(is_valid_record(r), c.valid) << c.user_id << " / " << c.token.size();
        EXPECT_EQ(make_shared_record(c.user_id, c.token).has_value(), c.valid);
        // The reader applies the same rules to what it parsed.
        EXPECT_EQ(parse_shared_record(shared_record_to_json(r)).has_value(), c.valid);
    }
}

TEST(SharedRecord, BadTokenChar) {
    // Empty text has no bad character; the minimum length is a separate rule.
    EXPECT_FALSE(has_bad_token_char(""));
    EXPECT_FALSE(has_bad_token_char("azAZ09+-./=_~"));
    for (const std::string& bad :
         std::vector<std::string>{" ", "%", "\n", "\t", "*", "\"", "\\", ",", "\xC3\xA9", std::string(1, '\0')})
        EXPECT_TRUE(has_bad_token_char("abc" + bad)) << bad;
}

TEST(SharedRecord, MadeRecordIsWrittenCompactInFieldOrder) {
    // Clock readings on both sides bracket the stamp, so no fixed clock is needed.
    std::int64_t before = now_millis();
    auto record = make_shared_record("u_42", kToken);
    std::int64_t after = now_millis();
    ASSERT_TRUE(record);
    EXPECT_GE(record->updated_at, before);
    EXPECT_LE(record->updated_at, after);
    EXPECT_EQ(shared_record_to_json(*record), "{\"v\":1,\"user_id\":\"u_42\",\"refresh_token\":\"" + kToken +
                                                  "\",\"updated_at\":" + std::to_string(record->updated_at) + "}");
    SharedRecord negative{1, "u", kToken, -12};
    EXPECT_EQ(shared_record_to_json(negative),
              "{\"v\":1,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\",\"updated_at\":-12}");
    // Round trip.
    auto back = parse_shared_record(shared_record_to_json(*record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->updated_at, record->updated_at);
}

}  // namespace
}  // namespace kavel::signin

#include "shared_signin/signout_marker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "temp_dir.h"

namespace kavel::signin {
namespace {

using test::TempDir;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(SignoutMarker, ParsesStrictDecimal) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"1767225600123\n", 1767225600123},
        {"  42 \t\n", 42},
        {"\xC2\xA0" "7\xE3\x80\x80", 7},  // Unicode blanks trimmed too
        {"+5", 5},
        {"-7", -7},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"1e3", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"", std::nullopt},
        {" \n", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_signed_out_at(c.text), c.value) << '"' << c.text << '"';
}

TEST(SignoutMarker, ReadsFileOrZero) {
    TempDir tmp;
    EXPECT_EQ(read_signed_out_at(tmp.path()), 0);  // missing
    EXPECT_EQ(read_signed_out_at(tmp / "no-such-dir"), 0);
    std::ofstream(tmp / "signed-out-at") << "1767225600123\n";
    EXPECT_EQ(read_signed_out_at(tmp.path()), 1767225600123);
    std::ofstream(tmp / "signed-out-at") << "\xff" "12";
    EXPECT_EQ(read_signed_out_at(tmp.path()), 0);  // not UTF-8
    std::ofstream(tmp / "signed-out-at") << "12abc";
    EXPECT_EQ(read_signed_out_at(tmp.path()), 0);
}

TEST(SignoutMarker, WritesDecimalAndLineFeed) {
    TempDir tmp;
    ASSERT_TRUE(write_signed_out_at(tmp.path(), 123456789012345));
    EXPECT_EQ(read_signed_out_at(tmp.path()), 123456789012345);
    ASSERT_TRUE(write_signed_out_at(tmp.path(), -3));  // shorter text: truncated, not overlaid
    std::ifstream in(tmp / "signed-out-at");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "-3\n");
    EXPECT_FALSE(write_signed_out_at(tmp / "missing", 1));
}

TEST(SignoutMarker, NextValueAlwaysGrows) {
    EXPECT_EQ(next_signed_out_at(0, 1000), 1000);
    EXPECT_EQ(next_signed_out_at(1000, 1000), 1001);  // same millisecond
    EXPECT_EQ(next_signed_out_at(5000, 1000), 5001);  // a clock ahead elsewhere
    EXPECT_EQ(next_signed_out_at(-7, 0), 0);
    EXPECT_EQ(next_signed_out_at(kMax, 1000), kMax);  // no successor: stays
}

}  // namespace
}  // namespace kavel::signin

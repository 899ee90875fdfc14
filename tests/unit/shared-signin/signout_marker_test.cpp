/*
 * Checks the file that holds the time of the last sign-out: parsing its text, reading it,
 * replacing it and choosing its next value. Most tests plant something in a fresh temporary
 * directory, then call the reader or the writer on that directory and look at the value or at the
 * files left behind. Whatever the reader cannot accept, from a missing file to a foreign
 * directory, comes back as 0, so the tests plant a valid number where a 0 must prove a refusal.
 * One test runs a writer thread against a reader to show that a replacement is seen whole or not
 * at all.
 */
#include <shared_signin/signout_marker.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace kavel::signin {
namespace {

using test::TempDir;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Gives the raw bytes without the marker's own reader and its checks; a file that cannot be opened
// gives an empty string.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(SignoutMarker, ParsesStrictDecimal) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Blanks are trimmed only at the ends and one sign is allowed. A number past 64 bits is
    // refused, not clamped: 9223372036854775808 is kMax + 1. The literal with the Unicode blanks
    // is split because a hex escape takes every hex digit that follows, so the 7 would become part
    // of it.
    const Case cases[] = {
        {"1767225600123\n", 1767225600123},
        {"  42 \t\n", 42},
        {"\xC2\xA0"
         "7\xE3\x80\x80",
         7},  // Unicode blanks trimmed too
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
    // Split so that the hex escape does not swallow the digits 1 and 2.
    std::ofstream(tmp / "signed-out-at") << "\xff"
                                            "12";
    EXPECT_EQ(read_signed_out_at(tmp.path()), 0);  // not UTF-8
    // The parser's refusal turns into 0 here, not into the leading 12.
    std::ofstream(tmp / "signed-out-at") << "12abc";
    EXPECT_EQ(read_signed_out_at(tmp.path()), 0);
}

// Read on the main thread at every focus gain: a huge file must cost
// nothing, so only what a marker can hold is read at all.
TEST(SignoutMarker, ReadsAtMostWhatAMarkerHolds) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;  // writes the marker file at the path
        std::int64_t value;
    };
    // 14 is the length of the text behind the blanks: 13 digits and the line feed. The whole is
    // then exactly kMaxMarkerBytes long.
    const std::string padded = std::string(kMaxMarkerBytes - 14, ' ') + "1767225600123\n";
    // The file with one byte more must read as 0. A reader that just stopped at the limit would
    // lose only the line feed and still see a valid number, so the excess itself has to be
    // noticed.
    const Case cases[] = {
        {"a full marker, blanks around the number", [&](const std::string& p) { std::ofstream(p) << padded; },
         1767225600123},
        {"one byte more", [&](const std::string& p) { std::ofstream(p) << " " << padded; }, 0},
        {"a sparse 1 GiB file",
         [](const std::string& p) {
             std::ofstream(p) << "1767225600123\n";
             // The stream above was a temporary and is closed by now, so its text is on file
             // before truncate extends it. The added range reads as zero bytes and takes up no
             // disk blocks on file systems with sparse files.
             ASSERT_EQ(::truncate(p.c_str(), std::int64_t{1} << 30), 0);
         },
         0},
    };
    ASSERT_EQ(padded.size(), kMaxMarkerBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.plant(tmp / "signed-out-at");
        EXPECT_EQ(read_signed_out_at(tmp.path()), c.value);
    }
}

// The directory's name can be predictable (the shared temporary directory):
// a link there or another account's directory is neither read nor written.
TEST(SignoutMarker, DirectoryThatIsNotTheUsersOwnReadsAsZeroAndIsNotWritten) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> plant;  // makes "sign", with a marker behind it
        const char* behind;                         // the directory the marker really is in
    };
    std::vector<Case> cases = {
        {"link to a directory of ours",
         [](const TempDir& t) {
             ASSERT_EQ(::mkdir((t / "ours").c_str(), 0700), 0);
             std::ofstream(t / "ours/signed-out-at") << "1767225600123\n";
             ASSERT_EQ(::symlink((t / "ours").c_str(), (t / "sign").c_str()), 0);
         },
         "ours"},
    };
    // Making a directory that belongs to another account needs rights that a normal run may lack,
    // so this case is added only where it can be set up.
    if (test::can_make_foreign_dirs())
        cases.push_back({"another account's",
                         [](const TempDir& t) {
                             ASSERT_TRUE(test::make_foreign_dir(t / "sign"));
                             std::ofstream(t / "sign/signed-out-at") << "1767225600123\n";
                         },
                         "sign"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.plant(tmp);
        // A valid marker lies behind the path in each case, so 0 can only mean that the directory
        // itself was refused.
        EXPECT_EQ(read_signed_out_at(tmp / "sign"), 0);
        EXPECT_FALSE(write_signed_out_at(tmp / "sign", 42));
        // Read through the real directory, to show that the refused write left the old text in
        // place.
        EXPECT_EQ(read_text(tmp / c.behind + "/signed-out-at"), "1767225600123\n");
    }
}

TEST(SignoutMarker, AnythingButARegularFileReadsAsZeroWithoutWaiting) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> plant;  // makes "signed-out-at" in the directory
    };
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader without a
    // non-blocking open would hang this test. The link points to a valid marker, so following it
    // would give a number other than 0.
    std::vector<Case> cases = {
        {"directory", [](const TempDir& t) { ASSERT_EQ(::mkdir((t / "signed-out-at").c_str(), 0700), 0); }},
        {"FIFO without a writer",
         [](const TempDir& t) { ASSERT_EQ(::mkfifo((t / "signed-out-at").c_str(), 0600), 0); }},
        {"symlink to a valid marker",
         [](const TempDir& t) {
             std::ofstream(t / "elsewhere") << "1767225600123\n";
             ASSERT_EQ(::symlink((t / "elsewhere").c_str(), (t / "signed-out-at").c_str()), 0);
         }},
    };
    if (::geteuid() != 0)  // root reads it anyway
        cases.push_back({"unreadable", [](const TempDir& t) {
                             std::ofstream(t / "signed-out-at") << "1767225600123\n";
                             ASSERT_EQ(::chmod((t / "signed-out-at").c_str(), 0), 0);
                         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.plant(tmp);
        EXPECT_EQ(read_signed_out_at(tmp.path()), 0);
    }
}

TEST(SignoutMarker, WritesDecimalAndLineFeed) {
    TempDir tmp;
    ASSERT_TRUE(write_signed_out_at(tmp.path(), 123456789012345));
    EXPECT_EQ(read_signed_out_at(tmp.path()), 123456789012345);
    ASSERT_TRUE(write_signed_out_at(tmp.path(), -3));  // shorter text: truncated, not overlaid
    std::ifstream in(tmp / "signed-out-at");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "-3\n");
    // The writer does not create a missing directory; it reports failure.
    EXPECT_FALSE(write_signed_out_at(tmp / "missing", 1));
}

TEST(SignoutMarker, WriteReplacesALinkInsteadOfWritingThroughIt) {
    TempDir tmp;
    std::ofstream(tmp / "victim") << "someone's file";
    ASSERT_EQ(::symlink((tmp / "victim").c_str(), (tmp / "signed-out-at").c_str()), 0);
    ASSERT_TRUE(write_signed_out_at(tmp.path(), 42));
    EXPECT_EQ(read_text(tmp / "victim"), "someone's file");
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link that was still there and report the
    // regular file behind it.
    ASSERT_EQ(::lstat((tmp / "signed-out-at").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_text(tmp / "signed-out-at"), "42\n");
}

TEST(SignoutMarker, ReaderSeesTheOldValueOrTheNewOneNeverAPartOfIt) {
    TempDir tmp;
    ASSERT_TRUE(write_signed_out_at(tmp.path(), 1000));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The values only rise and all have four digits, so the reader can take any drop as a sign
        // of a torn or missing file.
        for (std::int64_t value = 1001; value <= 3000; ++value) (void)write_signed_out_at(tmp.path(), value);
        done = true;
    });
    std::int64_t last = 1000;
    int went_back = 0;
    while (!done) {
        std::int64_t value = read_signed_out_at(tmp.path());
        // For example, 2345 cut to 234 reads as 234, and an empty file as 0; both are below the
        // starting value of 1000.
        if (value < last) ++went_back;  // an empty or cut-short text reads lower
        last = std::max(last, value);
    }
    // Joined before the checks: destroying a std::thread that is still joinable ends the program,
    // so nothing between its start and this line may return early.
    writer.join();
    EXPECT_EQ(went_back, 0);
    EXPECT_EQ(read_signed_out_at(tmp.path()), 3000);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        names.push_back(entry.path().filename().string());
    // Also shows that none of the 2000 replacements left its temporary file in the directory.
    EXPECT_EQ(names, std::vector<std::string>{"signed-out-at"}) << "nothing left beside it";
}

// A writer killed between creating its file and the rename leaves the file;
// the next writer removes it once no live writer can still own it.
TEST(SignoutMarker, WriterRemovesLeftOverFilesOlderThanAMinute) {
    TempDir tmp;
    // Creates a file and sets its time back by age, so the test need not wait for a file to grow
    // old.
    auto plant = [&](const std::string& name, std::chrono::seconds age) {
        std::ofstream(tmp / name) << "7\n";
        auto when = std::chrono::system_clock::now() - age;
        auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        // Splits the nanoseconds since the epoch into whole seconds and the rest, as timespec
        // wants them.
        timespec times[2] = {{since_epoch / 1'000'000'000, since_epoch % 1'000'000'000}, {}};
        // utimensat takes the access time first and the modification time second; both get the
        // same value.
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / name).c_str(), times, 0), 0);
    };
    plant(".signed-out-at.0123456789abcdef", std::chrono::seconds(61));  // left over: goes
    plant(".signed-out-at.fedcba9876543210", std::chrono::seconds(30));  // may be a live writer's
    // Old enough to go, but what follows the prefix is not 16 hex digits as in the two names
    // above, so it must stay.
    plant(".signed-out-at.not-one-of-ours", std::chrono::seconds(3600));
    plant("someone-elses", std::chrono::seconds(3600));
    // This write does the clearing; the files are only planted until then.
    ASSERT_TRUE(write_signed_out_at(tmp.path(), 5));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".signed-out-at.fedcba9876543210", ".signed-out-at.not-one-of-ours",
                                               "signed-out-at", "someone-elses"}));
    EXPECT_EQ(read_signed_out_at(tmp.path()), 5);
}

// The result is the larger of the clock and the old value plus one: for -7 and 0 that is the
// larger of 0 and -6, so 0. At kMax adding one would overflow, so the value stays there and is the
// one case that does not grow.
TEST(SignoutMarker, NextValueAlwaysGrows) {
    EXPECT_EQ(next_signed_out_at(0, 1000), 1000);
    EXPECT_EQ(next_signed_out_at(1000, 1000), 1001);  // same millisecond
    EXPECT_EQ(next_signed_out_at(5000, 1000), 5001);  // a clock ahead elsewhere
    EXPECT_EQ(next_signed_out_at(-7, 0), 0);
    EXPECT_EQ(next_signed_out_at(kMax, 1000), kMax);  // no successor: stays
}

}  // namespace
}  // namespace kavel::signin

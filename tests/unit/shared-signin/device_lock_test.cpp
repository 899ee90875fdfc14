/*
 * Runs the device lock against real files, each test in its own temporary directory. The tests
 * take the lock with a given time-out, then look at the directory, the lock file and the returned
 * error. Helpers plant a lock file or link and set its age, which lets a test stage a crashed or
 * stopped holder without waiting for one. The planted ages bracket the point where a lock counts
 * as stale: 19.5 s is still live and 21 s is taken over. Elapsed time is checked as well, to tell
 * an immediate failure from a wait that ran out.
 */
#include <shared_signin/device_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace kavel::signin {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string, so a missing lock file fails the content
// checks instead of throwing.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// access() follows links, so a dangling link counts as absent here; tests that care about the link
// itself use lstat.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Sets the modification time of `path` itself (a link is not followed) to
// `age` ago (negative: in the future).
void set_age(const std::string& path, std::chrono::milliseconds age) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Subtracting in one nanosecond count carries across the second boundary: 100.2 s less an age
    // of 19.5 s is 80.7 s, split below into 80 s and 700,000,000 ns.
    auto ns = std::chrono::nanoseconds(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)) - age;
    timespec when{static_cast<time_t>(ns.count() / 1'000'000'000), static_cast<long>(ns.count() % 1'000'000'000)};
    timespec times[2] = {when, when};
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

enum class Planted { file, dangling_link };

// Leaves a lock file behind as a killed holder would, aged by `age`; or a
// link to nowhere in its place.
void plant_lock(const std::string& dir, std::chrono::milliseconds age, Planted kind = Planted::file) {
    ::mkdir(dir.c_str(), 0700);
    // The mkdir result is ignored because the directory usually exists already as the test's
    // temporary one.
    const std::string path = dir + "/device.lock";
    if (kind == Planted::file)
        std::ofstream(path) << "1\n";
    else
        ASSERT_EQ(::symlink((dir + "/nowhere").c_str(), path.c_str()), 0);
    // The age is set last, since creating and writing the file stamps it with the current time.
    // The unnamed stream above is already flushed and closed by then.
    set_age(path, age);
}

// The file holds the process id and a newline, and is gone after release while the guard object
// itself lives on.
TEST(DeviceLock, TakenAtOnceAndRemovedOnRelease) {
    TempDir tmp;
    std::string dir = tmp / "a/b/sign";  // missing parents are created
    auto lock = acquire_device_lock(dir, 0ns);
    ASSERT_TRUE(lock.ok());
    EXPECT_TRUE(lock->held());
    EXPECT_EQ(lock->path(), dir + "/device.lock");
    EXPECT_EQ(read_file(lock->path()), std::to_string(::getpid()) + "\n");

    release_device_lock(*lock);
    EXPECT_FALSE(lock->held());
    EXPECT_FALSE(exists(dir + "/device.lock"));
    release_device_lock(*lock);  // a second release does nothing
}

TEST(DeviceLock, DroppedGuardReleases) {
    TempDir tmp;
    {
        auto lock = acquire_device_lock(tmp.path(), 0ns);
        ASSERT_TRUE(lock.ok());
        // From here two guards exist, the emptied one inside the result and this one. Both are
        // destroyed at the closing brace, and the file has to last until then.
        DeviceLock moved = std::move(lock).value();  // the moved-from guard must not remove it
        EXPECT_TRUE(exists(tmp / "device.lock"));
    }
    EXPECT_FALSE(exists(tmp / "device.lock"));
}

TEST(DeviceLock, OwnDirectoryIsClosedToOthers) {
    for (mode_t mode : {0755u, 0777u}) {
        SCOPED_TRACE(mode);
        TempDir tmp;
        std::string dir = tmp / "sign";
        ASSERT_EQ(::mkdir(dir.c_str(), mode), 0);
        ASSERT_EQ(::chmod(dir.c_str(), mode), 0);  // past the umask
        // The returned guard is a temporary that dies within this statement, so the mode checked
        // below is what remains on the directory after release.
        ASSERT_TRUE(acquire_device_lock(dir, 0ns).ok());
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a leftover
        // one would fail the comparison too.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

TEST(DeviceLock, RegularFileInPlaceOfDirectoryFailsAtOnce) {
    TempDir tmp;
    std::ofstream(tmp / "sign") << "x";
    auto start = Clock::now();
    // With 3 s allowed but less than 1 s accepted, a retry loop that treats this error like a busy
    // lock would fail the test.
    auto lock = acquire_device_lock(tmp / "sign", 3s);
    ASSERT_FALSE(lock.ok());
    ASSERT_TRUE(std::holds_alternative<LockIoError>(lock.error()));
    EXPECT_EQ(std::get<LockIoError>(lock.error()).message, "File exists (os error 17)");
    EXPECT_LT(Clock::now() - start, 1s);
}

// Another account can make the directory first when its name lies in the
// shared temporary directory, or put a link there.
TEST(DeviceLock, DirectoryThatIsNotTheUsersOwnFailsAtOnceAndStaysUntouched) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. An ASSERT inside
        // one returns from the lambda, not from the test.
        void (*plant)(const TempDir&);  // makes "sign"
        const char* target;             // where a lock file must not appear
    };
    std::vector<Case> cases = {
        {"link to a directory of ours",
         [](const TempDir& t) {
             ASSERT_EQ(::mkdir((t / "ours").c_str(), 0700), 0);
             ASSERT_EQ(::symlink((t / "ours").c_str(), (t / "sign").c_str()), 0);
         },
         "ours"},
        {"dangling link",
         [](const TempDir& t) { ASSERT_EQ(::symlink((t / "nowhere").c_str(), (t / "sign").c_str()), 0); }, "nowhere"},
    };
    // Making a directory owned by another account may not be possible where the tests run; the
    // case is then left out instead of failing.
    if (test::can_make_foreign_dirs())
        cases.push_back({"another account's, open to all",
                         [](const TempDir& t) { ASSERT_TRUE(test::make_foreign_dir(t / "sign")); }, "sign"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.plant(tmp);
        auto start = Clock::now();
        auto lock = acquire_device_lock(tmp / "sign", 3s);
        ASSERT_FALSE(lock.ok());
        EXPECT_TRUE(std::holds_alternative<LockIoError>(lock.error()));
        EXPECT_LT(Clock::now() - start, 1s);
        EXPECT_FALSE(exists(tmp / c.target + "/device.lock"));
        struct stat st {};
        // lstat does not follow links, so the two link cases skip this block. It checks the
        // foreign directory, whose mode must still be 0777 and not narrowed to 0700 as our own
        // would be.
        if (::lstat((tmp / "sign").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            EXPECT_EQ(st.st_mode & 07777, 0777u) << "not ours to close";
        }
    }
}

TEST(DeviceLock, StaleFileOrLinkTakenOverWithoutWaiting) {
    for (Planted kind : {Planted::file, Planted::dangling_link}) {
        SCOPED_TRACE(kind == Planted::file ? "file" : "dangling link");
        TempDir tmp;
        plant_lock(tmp.path(), 21s, kind);
        auto lock = acquire_device_lock(tmp.path(), 0ns);  // even with no time to wait
        ASSERT_TRUE(lock.ok());
        EXPECT_EQ(read_file(lock->path()), std::to_string(::getpid()) + "\n");
        // Opening the lock file through the dangling link would have created its target, so the
        // target's absence shows that the link was replaced and not followed.
        EXPECT_FALSE(exists(tmp / "nowhere"));
    }
}

// A holder stopped past the stale age (Ctrl-Z, a debugger) is taken over;
// its release afterwards must not remove the new holder's file, or a third
// writer would get in beside the second.
TEST(DeviceLock, ReleaseLeavesTheFileOfAPeerThatTookOver) {
    TempDir tmp;
    auto first = acquire_device_lock(tmp.path(), 0ns);
    ASSERT_TRUE(first.ok());
    // The first guard still believes it holds the lock; only the file's age makes it look
    // abandoned.
    set_age(tmp / "device.lock", 21s);
    auto second = acquire_device_lock(tmp.path(), 0ns);
    ASSERT_TRUE(second.ok()) << "taken over as stale";
    struct stat taken {};
    ASSERT_EQ(::stat((tmp / "device.lock").c_str(), &taken), 0);

    release_device_lock(*first);
    EXPECT_FALSE(first->held());
    struct stat after {};
    ASSERT_EQ(::stat((tmp / "device.lock").c_str(), &after), 0) << "the second holder's file stays";
    // The same inode number shows that the file was left in place, not removed and made again.
    EXPECT_EQ(after.st_ino, taken.st_ino);
    auto third = acquire_device_lock(tmp.path(), 0ns);
    ASSERT_FALSE(third.ok());
    EXPECT_TRUE(std::holds_alternative<LockTimeout>(third.error()));

    release_device_lock(*second);
    EXPECT_FALSE(exists(tmp / "device.lock"));
}

TEST(DeviceLock, StaleTakeOverKeepsToTheTimeOutWhileAStoppedPeerGuardsIt) {
    TempDir tmp;
    plant_lock(tmp.path(), 21s);
    // A peer stopped (Ctrl-Z) in the middle of its own take-over keeps the
    // directory's guard; it lets go after a second, or once we are done.
    int guard = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(guard, 0);
    // An flock belongs to the open file description, so it also shuts out another open of the
    // directory within this same process.
    ASSERT_EQ(::flock(guard, LOCK_EX), 0);
    std::promise<void> done;
    // The thread owns the descriptor from here, and closing it drops the flock. The future lets
    // the test end the peer's wait before the full second is up.
    std::thread peer([guard, finished = done.get_future()] {
        finished.wait_for(1s);
        ::close(guard);
    });
    auto start = Clock::now();
    auto lock = acquire_device_lock(tmp.path(), 200ms);
    auto waited = Clock::now() - start;
    // The peer is woken and joined before the first ASSERT, because an early return with a
    // joinable thread would terminate the whole program.
    done.set_value();
    peer.join();
    ASSERT_FALSE(lock.ok());
    EXPECT_TRUE(std::holds_alternative<LockTimeout>(lock.error()));
    EXPECT_LT(waited, 200ms + 4 * kLockPollInterval);
    EXPECT_TRUE(exists(tmp / "device.lock")) << "the peer's take-over is its own to finish";
}

TEST(DeviceLock, LiveOrFutureFileWaitsForTheTimeOut) {
    struct Case {
        const char* name;
        std::chrono::milliseconds age;
        Planted kind;
    };
    // A negative age moves the time stamp forward: -60000 ms puts it a minute ahead, which must
    // count as live and not as stale.
    const Case cases[] = {{"19.5 s old", 19500ms, Planted::file},
                          {"just written", 0ms, Planted::file},
                          {"in the future", -60000ms, Planted::file},
                          {"dangling link just made", 0ms, Planted::dangling_link}};
    for (const Case& c : cases) {
        TempDir tmp;
        plant_lock(tmp.path(), c.age, c.kind);
        auto start = Clock::now();
        auto lock = acquire_device_lock(tmp.path(), 200ms);
        auto waited = Clock::now() - start;
        ASSERT_FALSE(lock.ok()) << c.name;
        EXPECT_TRUE(std::holds_alternative<LockTimeout>(lock.error())) << c.name;
        EXPECT_GE(waited, 200ms) << c.name;
        EXPECT_LT(waited, 200ms + 4 * kLockPollInterval) << c.name;
        // lstat finds the dangling link as well, which stat would report as missing.
        struct stat st {};
        EXPECT_EQ(::lstat((tmp / "device.lock").c_str(), &st), 0) << c.name;
    }
}

TEST(DeviceLock, ZeroTimeOutMakesOneAttempt) {
    TempDir tmp;
    plant_lock(tmp.path(), 0ms);
    auto start = Clock::now();
    auto lock = acquire_device_lock(tmp.path(), 0ns);
    EXPECT_FALSE(lock.ok());
    // Finishing in less than one poll interval means there was no sleep between attempts.
    EXPECT_LT(Clock::now() - start, kLockPollInterval);
}

TEST(DeviceLock, WaiterTakesItAfterRelease) {
    TempDir tmp;
    auto first = acquire_device_lock(tmp.path(), 0ns);
    ASSERT_TRUE(first.ok());
    std::thread releaser([&] {
        std::this_thread::sleep_for(150ms);
        release_device_lock(*first);
    });
    auto start = Clock::now();
    auto second = acquire_device_lock(tmp.path(), 3s);
    auto waited = Clock::now() - start;
    // Joining before the ASSERT keeps a failure from destroying a running thread, and ends the
    // other thread's use of the first guard.
    releaser.join();
    ASSERT_TRUE(second.ok());
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 150ms + 3 * kLockPollInterval);
}

}  // namespace
}  // namespace kavel::signin

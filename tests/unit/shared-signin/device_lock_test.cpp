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

#include "temp_dir.h"

namespace kavel::signin {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using Clock = std::chrono::steady_clock;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Leaves a lock file behind as a killed holder would, aged by `age`
// (negative: in the future).
void plant_lock(const std::string& dir, std::chrono::milliseconds age) {
    ::mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/device.lock") << "1\n";
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto ns = std::chrono::nanoseconds(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)) - age;
    timespec when{static_cast<time_t>(ns.count() / 1'000'000'000), static_cast<long>(ns.count() % 1'000'000'000)};
    timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/device.lock").c_str(), times, 0), 0);
}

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
        DeviceLock moved = std::move(lock).value();  // the moved-from guard must not remove it
        EXPECT_TRUE(exists(tmp / "device.lock"));
    }
    EXPECT_FALSE(exists(tmp / "device.lock"));
}

TEST(DeviceLock, DirectoryModeBecomes0700) {
    TempDir tmp;
    std::string dir = tmp / "sign";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_TRUE(acquire_device_lock(dir, 0ns).ok());
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(DeviceLock, RegularFileInPlaceOfDirectoryFailsAtOnce) {
    TempDir tmp;
    std::ofstream(tmp / "sign") << "x";
    auto start = Clock::now();
    auto lock = acquire_device_lock(tmp / "sign", 3s);
    ASSERT_FALSE(lock.ok());
    ASSERT_TRUE(std::holds_alternative<LockIoError>(lock.error()));
    EXPECT_FALSE(std::get<LockIoError>(lock.error()).message.empty());
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST(DeviceLock, StaleFileTakenOverWithoutWaiting) {
    TempDir tmp;
    plant_lock(tmp.path(), 21s);
    auto lock = acquire_device_lock(tmp.path(), 0ns);  // even with no time to wait
    ASSERT_TRUE(lock.ok());
    EXPECT_EQ(read_file(lock->path()), std::to_string(::getpid()) + "\n");
}

TEST(DeviceLock, StaleTakeOverKeepsToTheTimeOutWhileAStoppedPeerGuardsIt) {
    TempDir tmp;
    plant_lock(tmp.path(), 21s);
    // A peer stopped (Ctrl-Z) in the middle of its own take-over keeps the
    // directory's guard; it lets go after a second, or once we are done.
    int guard = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(guard, 0);
    ASSERT_EQ(::flock(guard, LOCK_EX), 0);
    std::promise<void> done;
    std::thread peer([guard, finished = done.get_future()] {
        finished.wait_for(1s);
        ::close(guard);
    });
    auto start = Clock::now();
    auto lock = acquire_device_lock(tmp.path(), 200ms);
    auto waited = Clock::now() - start;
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
    };
    const Case cases[] = {{"19.5 s old", 19500ms}, {"just written", 0ms}, {"in the future", -60000ms}};
    for (const Case& c : cases) {
        TempDir tmp;
        plant_lock(tmp.path(), c.age);
        auto start = Clock::now();
        auto lock = acquire_device_lock(tmp.path(), 200ms);
        auto waited = Clock::now() - start;
        ASSERT_FALSE(lock.ok()) << c.name;
        EXPECT_TRUE(std::holds_alternative<LockTimeout>(lock.error())) << c.name;
        EXPECT_GE(waited, 200ms) << c.name;
        EXPECT_LT(waited, 200ms + 4 * kLockPollInterval) << c.name;
        EXPECT_TRUE(exists(tmp / "device.lock")) << c.name;
    }
}

TEST(DeviceLock, ZeroTimeOutMakesOneAttempt) {
    TempDir tmp;
    plant_lock(tmp.path(), 0ms);
    auto start = Clock::now();
    auto lock = acquire_device_lock(tmp.path(), 0ns);
    EXPECT_FALSE(lock.ok());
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
    releaser.join();
    ASSERT_TRUE(second.ok());
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 150ms + 3 * kLockPollInterval);
}

}  // namespace
}  // namespace kavel::signin

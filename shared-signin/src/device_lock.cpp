#include <shared_signin/device_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <thread>

#include <kavel/fd_io.h>
#include <kavel/unique_fd.h>

#include "make_dirs.h"

namespace kavel::signin {
namespace {

using Clock = std::chrono::steady_clock;

// The guard is held only across a stat and an unlink: a short poll.
constexpr std::chrono::milliseconds kGuardPollInterval{2};

std::int64_t to_ns(const timespec& ts) { return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec; }

// Older than kStaleLockAge by the wall clock; a time in the future is never stale.
bool is_stale(const struct stat& st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t modified = to_ns(st.st_mtim);
    std::int64_t current = to_ns(now);
    if (modified >= current) return false;
    return current - modified > std::chrono::nanoseconds(kStaleLockAge).count();
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && to_ns(a.st_mtim) == to_ns(b.st_mtim);
}

// Takes the directory's flock by polling up to `deadline`, so that a peer
// stopped while holding it (Ctrl-Z on a command-line sign-out) costs a waiter
// no more than its own time-out. False only when a peer still held it then;
// a file system without flock leaves the take-over unguarded.
bool guard_directory(int dir_fd, Clock::time_point deadline) {
    for (;;) {
        if (::flock(dir_fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return true;
        auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(left, kGuardPollInterval));
    }
}

// Removes the lock file only if it is still the one judged stale. Every
// taker that removes a stale file does so under an flock on the directory,
// so two waiters that judged the same file stale cannot both remove it: the
// second one finds the first one's fresh file instead. True when removed.
bool remove_if_still_stale(const std::string& dir, const std::string& path, const struct stat& judged,
                           Clock::time_point deadline) {
    UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd && !guard_directory(dir_fd.get(), deadline)) return false;
    struct stat now {};
    bool removed =
        ::stat(path.c_str(), &now) == 0 && same_file(now, judged) && is_stale(now) && ::unlink(path.c_str()) == 0;
    return removed;  // closing dir_fd drops the flock
}

}  // namespace

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        release_device_lock(*this);
        path_ = std::move(other.path_);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

void release_device_lock(DeviceLock& lock) {
    if (!lock.held_) return;
    ::unlink(lock.path_.c_str());
    lock.held_ = false;
}

Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout) {
    if (int error = detail::make_dirs(dir)) return Err{LockError{LockIoError{std::strerror(error)}}};
    ::chmod(dir.c_str(), 0700);  // best effort: the directory may be someone else's

    const std::string path = dir + "/device.lock";
    const auto start = Clock::now();
    for (;;) {
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd) {
            std::string pid = std::to_string(::getpid()) + "\n";
            (void)kavel::write_all(fd.get(), std::as_bytes(std::span(pid)));
            return DeviceLock(path);
        }
        int error = errno;
        if (error == EINTR) continue;
        if (error != EEXIST) return Err{LockError{LockIoError{std::strerror(error)}}};

        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && is_stale(st)) {
            // Taken over at once. A file that could not be removed falls
            // through to the wait, so it cannot keep us spinning forever.
            if (remove_if_still_stale(dir, path, st, start + timeout)) continue;
            if (::stat(path.c_str(), &st) != 0) continue;  // gone meanwhile: try again now
        }
        if (Clock::now() - start >= timeout) return Err{LockError{LockTimeout{}}};
        std::this_thread::sleep_for(kLockPollInterval);
    }
}

}  // namespace kavel::signin

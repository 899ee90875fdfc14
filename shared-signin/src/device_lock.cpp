#include <shared_signin/device_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include <kavel/fd_io.h>
#include <kavel/os_error.h>
#include <kavel/unique_fd.h>

#include "file_age.h"
#include "make_dirs.h"
#include "own_dir.h"

namespace kavel::signin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLockName = "device.lock";
// The guard is held only across a stat and an unlink: a short poll.
constexpr std::chrono::milliseconds kGuardPollInterval{2};
// A release waits this long at most for a peer's guard (one stopped inside
// it, say); the file it then leaves behind goes stale, no longer renewed.
constexpr std::chrono::seconds kReleaseGuardWait{1};

bool is_stale(const struct stat& st) { return detail::modified_longer_ago_than(st, kStaleLockAge); }

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The lock file's own metadata: a link is judged by itself, so a dangling
// one goes stale like a file.
bool lock_metadata(int dir_fd, struct stat& st) { return ::fstatat(dir_fd, kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0; }

// The directory's flock, taken by polling up to `deadline`, so that a peer
// stopped while holding it (Ctrl-Z on a command-line sign-out) costs a waiter
// no more than its own time-out. Every removal of "device.lock" happens under
// it. A file system without flock leaves the removals unguarded.
class DirectoryGuard {
public:
    DirectoryGuard(int dir_fd, Clock::time_point deadline) : dir_fd_(dir_fd) {
        for (;;) {
            if (::flock(dir_fd, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return;  // no flock here
            auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                refused_ = true;
                return;
            }
            std::this_thread::sleep_for(std::min<Clock::duration>(left, kGuardPollInterval));
        }
    }
    // The descriptor stays open for its owner: let go of the flock itself.
    ~DirectoryGuard() {
        if (locked_) (void)::flock(dir_fd_, LOCK_UN);
    }
    DirectoryGuard(const DirectoryGuard&) = delete;
    DirectoryGuard& operator=(const DirectoryGuard&) = delete;

    // False only when a peer still held it at the deadline.
    bool taken() const { return !refused_; }

private:
    int dir_fd_;
    bool locked_ = false;
    bool refused_ = false;
};

// Removes the lock file only if it is still the one judged stale, so two
// waiters that judged the same file stale cannot both remove it: the second
// one finds the first one's fresh file instead. True when removed.
bool remove_if_still_stale(int dir_fd, const struct stat& judged, Clock::time_point deadline) {
    DirectoryGuard guard(dir_fd, deadline);
    if (!guard.taken()) return false;
    struct stat now {};
    return lock_metadata(dir_fd, now) && same_file(now, judged) && is_stale(now) &&
           ::unlinkat(dir_fd, kLockName, 0) == 0;
}

}  // namespace

struct DeviceLock::Held {
    UniqueFd dir;
    // Kept open while held: its inode cannot be handed to another file, so
    // device and inode name exactly the file this guard created.
    UniqueFd file;
    dev_t device = 0;
    ino_t inode = 0;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread keeper;

    // Through the descriptor: a file that a peer took over and replaced is
    // no longer ours to renew.
    void keep_fresh() {
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, kLockRefreshInterval, [this] { return stopping; }))
            (void)::futimens(file.get(), nullptr);
    }

    void start_keeper() {
        try {
            keeper = std::thread([this] { keep_fresh(); });
        } catch (const std::system_error&) {
            // No thread to spare: still held, only no longer renewed.
        }
    }

    void stop_keeper() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (keeper.joinable()) keeper.join();
    }
};

DeviceLock::DeviceLock(std::string path, std::unique_ptr<Held> held) : path_(std::move(path)), held_(std::move(held)) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept : path_(std::move(other.path_)), held_(std::move(other.held_)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        release_device_lock(*this);
        path_ = std::move(other.path_);
        held_ = std::move(other.held_);
    }
    return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

void release_device_lock(DeviceLock& lock) {
    if (!lock.held_) return;
    std::unique_ptr<DeviceLock::Held> held = std::move(lock.held_);
    held->stop_keeper();
    // A holder that was stopped past kStaleLockAge may find a peer's file
    // under the name now: that one stays.
    DirectoryGuard guard(held->dir.get(), Clock::now() + kReleaseGuardWait);
    struct stat st {};
    if (guard.taken() && lock_metadata(held->dir.get(), st) && st.st_dev == held->device && st.st_ino == held->inode)
        (void)::unlinkat(held->dir.get(), kLockName, 0);
}

Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout) {
    if (int error = detail::make_dirs(dir)) return Err{LockError{LockIoError{os_error_text(error)}}};
    auto dir_fd = detail::open_signin_dir(dir, detail::DirAccess::write);
    if (!dir_fd) return Err{LockError{LockIoError{std::move(dir_fd).error()}}};
    const int at = dir_fd->get();

    const auto start = Clock::now();
    for (;;) {
        UniqueFd fd(::openat(at, kLockName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd) {
            std::string pid = std::to_string(::getpid()) + "\n";
            (void)kavel::write_all(fd.get(), std::as_bytes(std::span(pid)));
            auto held = std::make_unique<DeviceLock::Held>();
            struct stat st {};
            // Cannot fail on a descriptor just opened; if it did, no
            // release would match and the file would go stale.
            if (::fstat(fd.get(), &st) == 0) {
                held->device = st.st_dev;
                held->inode = st.st_ino;
            }
            held->dir = std::move(*dir_fd);
            held->file = std::move(fd);
            held->start_keeper();
            return DeviceLock(dir + "/" + kLockName, std::move(held));
        }
        int error = errno;
        if (error == EINTR) continue;
        if (error != EEXIST) return Err{LockError{LockIoError{os_error_text(error)}}};

        struct stat st {};
        if (lock_metadata(at, st) && is_stale(st)) {
            // Taken over at once. A file that could not be removed falls
            // through to the wait, so it cannot keep us spinning forever.
            if (remove_if_still_stale(at, st, start + timeout)) continue;
            if (!lock_metadata(at, st)) continue;  // gone meanwhile: try again now
        }
        if (Clock::now() - start >= timeout) return Err{LockError{LockTimeout{}}};
        std::this_thread::sleep_for(kLockPollInterval);
    }
}

}  // namespace kavel::signin

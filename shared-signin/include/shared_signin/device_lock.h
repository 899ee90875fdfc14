// "device.lock": the cross-process lock that serialises every writer of the
// shared sign-in (mint, share, sign-out, start-up refresh).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <variant>

#include <kavel/result.h>

namespace kavel::signin {

struct LockIoError {
    std::string message;  // the operating system's text, or why the directory was refused
};
struct LockTimeout {};
using LockError = std::variant<LockIoError, LockTimeout>;

// Held from a successful acquire until released; dropping a held guard
// releases it, so the file goes away on every path out of its owner.
class DeviceLock {
public:
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    const std::string& path() const { return path_; }
    bool held() const { return held_ != nullptr; }

    // The created file and what keeps it fresh (device_lock.cpp).
    struct Held;

private:
    // Only a successful acquire makes a held guard.
    DeviceLock(std::string path, std::unique_ptr<Held> held);
    friend Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout);
    friend void release_device_lock(DeviceLock& lock);
    std::string path_;
    std::unique_ptr<Held> held_;
};

// Locks of this age or less belong to a live holder.
inline constexpr std::chrono::seconds kStaleLockAge{20};
// Pause between creation attempts while someone else holds the lock.
inline constexpr std::chrono::milliseconds kLockPollInterval{40};
// How often a holder renews its file's modification time, so that no peer
// judges a holder that is still working stale, however long it works.
inline constexpr std::chrono::seconds kLockRefreshInterval{5};

// Opens `dir` (created if missing) as the user's own directory, closed to
// others, and takes "device.lock" in it, polling until `timeout`; a file
// (or link) older than kStaleLockAge is taken over at once. A directory that
// is a link or another account's fails as an I/O error.
Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout);

// Stops renewing and removes the file if it is still the one this guard
// created (a peer may have taken a stale one over); never fails.
void release_device_lock(DeviceLock& lock);

}  // namespace kavel::signin

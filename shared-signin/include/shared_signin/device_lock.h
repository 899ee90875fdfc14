// "device.lock": the cross-process lock that serialises every writer of the
// shared sign-in (mint, share, sign-out, start-up refresh).
#pragma once

#include <chrono>
#include <string>
#include <variant>

#include <kavel/result.h>

namespace kavel::signin {

// Held from a successful acquire until released; dropping a held guard
// releases it, so the file goes away on every path out of its owner.
struct LockIoError {
    std::string message;  // the operating system's text
};
struct LockTimeout {};
using LockError = std::variant<LockIoError, LockTimeout>;

class DeviceLock {
public:
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    const std::string& path() const { return path_; }
    bool held() const { return held_; }

private:
    // Only a successful acquire makes a held guard.
    explicit DeviceLock(std::string path) : path_(std::move(path)), held_(true) {}
    friend Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout);
    friend void release_device_lock(DeviceLock& lock);
    std::string path_;
    bool held_;
};

// Locks of this age or less belong to a live holder.
inline constexpr std::chrono::seconds kStaleLockAge{20};
// Pause between creation attempts while someone else holds the lock.
inline constexpr std::chrono::milliseconds kLockPollInterval{40};

// Creates `dir` if missing (mode 0700 afterwards) and takes "device.lock"
// in it, polling until `timeout`; a file older than kStaleLockAge is taken
// over at once.
Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout);

// Removes the file if the guard still holds it; never fails.
void release_device_lock(DeviceLock& lock);

}  // namespace kavel::signin

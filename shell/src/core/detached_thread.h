// A thread that runs detached, joined by nobody (the update's exit, the
// sign-out watch). One that cannot be made is fatal: what it would do
// cannot be done another way.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

#include <kavel/fatal.h>

namespace kavel::shell {

template <class F, class... Args>
void run_on_detached_thread(F&& fn, Args&&... args) {
    try {
        std::thread(std::forward<F>(fn), std::forward<Args>(args)...).detach();
    } catch (const std::system_error&) {
        kavel::fatal("failed to spawn thread");
    }
}

}  // namespace kavel::shell

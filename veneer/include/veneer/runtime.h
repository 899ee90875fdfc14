// The async run time: a task pool for command tasks and a blocking pool for
// jobs that wait (HTTP, the credential store, locks).
//
// Shutdown, in order:
//  1. blocking jobs still queued are failed with JoinError at once, and any
//     later `blocking` call fails the same way without queueing;
//  2. jobs already running are waited for (they cannot be interrupted), and
//     their tasks resume with the result;
//  3. the task pool is drained: tasks already spawned, and the tasks they
//     spawn meanwhile, run until they end. Call it after the event loop has
//     ended, so that a task waiting for a window sees the window fail.
// A task spawned after the drain never runs: its coroutine frame, with
// everything it holds (a Responder rejects its call), is destroyed unrun.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <asio/awaitable.hpp>

#include <kavel/result.h>

namespace veneer {

template <class T = void>
using Task = asio::awaitable<T>;

// Why a blocking job gave no result: the run time shut down before the job
// could run, or the job threw.
struct JoinError {
    std::string text;
};

class Runtime {
public:
    // Each pool gets at least one thread.
    Runtime(unsigned task_threads, unsigned blocking_threads);
    ~Runtime();  // shutdown()
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs `task` on the task pool; nobody waits for it. An exception that
    // escapes it is written to stderr as one line.
    void spawn(Task<void> task);
    void spawn(std::function<Task<void>()> make_task);

    // Runs a plain function on the task pool; an escaping exception is
    // written to stderr as one line.
    void post(std::function<void()> fn);

    // From a task: runs `job` on the blocking pool and resumes on the task's
    // own executor with its result, or with JoinError when the job threw or
    // the run time shut down before it ran.
    //
    // GCC 12 destroys a lambda written inside a co_await expression twice,
    // so a job whose captures own something (a string, a smart pointer) must
    // be named first:  auto job = [s = std::move(s)] {...};
    //                  auto r = co_await runtime.blocking(std::move(job));
    // (clang-format 14 cannot lay out a requires clause.)
    // clang-format off
    template <class F>
        requires std::invocable<F&>
    Task<kavel::Result<std::invoke_result_t<F&>, JoinError>> blocking(F job);
    // clang-format on

    // Stops both pools as described at the top. Idempotent. Must not be
    // called from a task or a job of this run time (it would wait for itself):
    // that is a fatal error.
    void shutdown();

private:
    // The type-erased core of `blocking`: none when `job` ran to its end.
    Task<std::optional<JoinError>> run_blocking(std::function<void()> job);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// clang-format off
template <class F>
    requires std::invocable<F&>
Task<kavel::Result<std::invoke_result_t<F&>, JoinError>> Runtime::blocking(F job) {
    // clang-format on
    using R = std::invoke_result_t<F&>;
    // std::function wants a copyable callable; the job itself may be move-only.
    auto shared_job = std::make_shared<F>(std::move(job));
    auto slot = std::make_shared<std::optional<std::conditional_t<std::is_void_v<R>, bool, R>>>();
    // Named, not written inside the co_await: see the note on `blocking`.
    std::function<void()> work = [shared_job, slot] {
        if constexpr (std::is_void_v<R>)
            (*shared_job)(), slot->emplace(true);
        else
            slot->emplace((*shared_job)());
    };
    auto failed = co_await run_blocking(std::move(work));
    if (failed) co_return kavel::Err{std::move(*failed)};
    if constexpr (std::is_void_v<R>)
        co_return kavel::Result<void, JoinError>{};
    else
        co_return std::move(**slot);
}

}  // namespace veneer

// The async run time: a task pool for command tasks and a blocking pool for
// jobs that wait (HTTP, the credential store, locks).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <asio/awaitable.hpp>

#include <kavel/result.h>

namespace veneer {

template <class T = void>
using Task = asio::awaitable<T>;

// Why a blocking job gave no result: the run time shut down before the job
// could run to its end.
struct JoinError {
    std::string text;
};

class Runtime {
public:
    Runtime(unsigned task_threads, unsigned blocking_threads);
    ~Runtime();  // shutdown()
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs `task` on the task pool; nobody waits for it.
    void spawn(Task<void> task);
    void spawn(std::function<Task<void>()> make_task);

    // From a task: runs `job` on the blocking pool and resumes with its result.
    template <class F>
    Task<kavel::Result<std::invoke_result_t<F>, JoinError>> blocking(F job);

    // Stops both pools; queued jobs are reported as JoinError.
    void shutdown();
};

}  // namespace veneer

#include <veneer/runtime.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <kavel/fatal.h>

namespace veneer {

namespace {

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Nothing may escape a task silently; one line, and the process goes on.
void report_escaped(const std::exception_ptr& error, const char* what) {
    std::fprintf(stderr, "veneer: %s ended with an exception: %s\n", what, describe(error).c_str());
}

// A blocking job waiting for, or running on, the blocking pool. Whatever
// happens to it, its task is resumed exactly once: with the outcome when it
// ran, with JoinError when it is destroyed unrun.
class PendingJob {
public:
    virtual ~PendingJob() = default;
    virtual void run() = 0;
};

template <class Handler>
class QueuedJob final : public PendingJob {
public:
    QueuedJob(Handler handler, std::function<void()> job)
        : handler_(std::move(handler)), work_(asio::make_work_guard(handler_)), job_(std::move(job)) {}
    QueuedJob(const QueuedJob&) = delete;
    QueuedJob& operator=(const QueuedJob&) = delete;

    ~QueuedJob() override {
        if (!done_) complete(JoinError{"blocking job cancelled: the run time is shutting down"});
    }

    void run() override {
        try {
            job_();
            complete(std::nullopt);
        } catch (...) {
            complete(JoinError{"blocking job failed: " + describe(std::current_exception())});
        }
    }

private:
    // Resumes the task on its own executor, which has counted the waiting
    // task as outstanding work (through the guard) until now.
    void complete(std::optional<JoinError> outcome) {
        done_ = true;
        asio::post(work_.get_executor(), [handler = std::move(handler_), outcome = std::move(outcome)]() mutable {
            std::move(handler)(std::move(outcome));
        });
        work_.reset();
    }

    Handler handler_;
    asio::executor_work_guard<asio::associated_executor_t<Handler>> work_;
    std::function<void()> job_;
    bool done_ = false;
};

}  // namespace

struct Runtime::Impl {
    Impl(unsigned task_threads, unsigned blocking_threads)
        : task_threads(std::max(task_threads, 1u)), blocking_threads(std::max(blocking_threads, 1u)) {}

    // Queues the job, or fails it at once (by dropping it) once closed.
    void submit(std::unique_ptr<PendingJob> job) {
        std::lock_guard lock(mutex);
        if (closed) return;  // `job` is destroyed on return: JoinError
        queue.push_back(std::move(job));
        // Started under `mutex`, so that a shutdown that has closed the queue
        // sees every pool a job was queued for.
        asio::post(*start(blocking, blocking_threads), [this] { run_one(); });
    }

    void run_one() {
        std::unique_ptr<PendingJob> job;
        {
            std::lock_guard lock(mutex);
            if (queue.empty()) return;  // failed by shutdown meanwhile
            job = std::move(queue.front());
            queue.pop_front();
        }
        job->run();
    }

    // The pools start on first use, so that a program that runs no task and
    // no blocking job has no thread for them. Null once shutdown has found
    // the pool never started: it never will.
    asio::thread_pool* start(std::optional<asio::thread_pool>& pool, unsigned threads) {
        std::lock_guard lock(pools_mutex);
        if (!pool && !pools_closed) pool.emplace(threads);
        return pool ? &*pool : nullptr;
    }
    asio::thread_pool* started(std::optional<asio::thread_pool>& pool) {
        std::lock_guard lock(pools_mutex);
        return pool ? &*pool : nullptr;
    }
    bool runs_this_thread() {
        std::lock_guard lock(pools_mutex);
        return (tasks && tasks->get_executor().running_in_this_thread()) ||
               (blocking && blocking->get_executor().running_in_this_thread());
    }

    const unsigned task_threads;
    const unsigned blocking_threads;

    std::mutex mutex;  // guards closed and queue
    bool closed = false;
    std::deque<std::unique_ptr<PendingJob>> queue;

    std::atomic<bool> drained{false};
    std::mutex shutdown_mutex;
    bool shut = false;

    std::mutex pools_mutex;  // guards pools_closed and whether each pool exists
    bool pools_closed = false;
    // Declared last, so destroyed first, while the state above still exists.
    std::optional<asio::thread_pool> tasks;
    std::optional<asio::thread_pool> blocking;
};

Runtime::Runtime(unsigned task_threads, unsigned blocking_threads)
    : impl_(std::make_unique<Impl>(task_threads, blocking_threads)) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(Task<void> task) {
    if (impl_->drained) return;  // destroyed unrun
    asio::thread_pool* pool = impl_->start(impl_->tasks, impl_->task_threads);
    if (!pool) return;  // likewise
    // Posted first, so that a task spawned from a task never runs inside
    // its spawner's call.
    asio::post(*pool, [pool, task = std::move(task)]() mutable {
        asio::co_spawn(*pool, std::move(task), [](const std::exception_ptr& error) {
            if (error) report_escaped(error, "a task");
        });
    });
}

void Runtime::spawn(std::function<Task<void>()> make_task) {
    if (impl_->drained) return;
    asio::thread_pool* pool = impl_->start(impl_->tasks, impl_->task_threads);
    if (!pool) return;
    asio::post(*pool, [pool, make_task = std::move(make_task)]() mutable {
        // co_spawn keeps the function object alive while its task runs, so
        // the task may refer to what the function captured.
        asio::co_spawn(*pool, std::move(make_task), [](const std::exception_ptr& error) {
            if (error) report_escaped(error, "a task");
        });
    });
}

void Runtime::post(std::function<void()> fn) {
    if (impl_->drained) return;
    asio::thread_pool* pool = impl_->start(impl_->tasks, impl_->task_threads);
    if (!pool) return;
    asio::post(*pool, [fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
            report_escaped(std::current_exception(), "a posted function");
        }
    });
}

Task<std::optional<JoinError>> Runtime::run_blocking(std::function<void()> job) {
    Impl& impl = *impl_;
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<JoinError>)>(
        [&impl](auto handler, std::function<void()> fn) {
            impl.submit(std::make_unique<QueuedJob<decltype(handler)>>(std::move(handler), std::move(fn)));
        },
        asio::use_awaitable, std::move(job));
}

void Runtime::shutdown() {
    Impl& impl = *impl_;
    if (impl.runs_this_thread()) kavel::fatal("veneer: the run time was shut down from one of its own threads");

    std::lock_guard once(impl.shutdown_mutex);
    if (impl.shut) return;
    impl.shut = true;

    std::deque<std::unique_ptr<PendingJob>> unrun;
    {
        std::lock_guard lock(impl.mutex);
        impl.closed = true;
        unrun.swap(impl.queue);
    }
    unrun.clear();  // each resumes its task with JoinError
    // Running jobs end; what is left queued finds nothing to do.
    if (asio::thread_pool* blocking = impl.started(impl.blocking)) blocking->join();
    {
        // A task pool that has not started by now has nothing to drain, and
        // a task spawned from here on is destroyed unrun, as after the drain.
        std::lock_guard lock(impl.pools_mutex);
        impl.pools_closed = true;
    }
    if (asio::thread_pool* tasks = impl.started(impl.tasks)) tasks->join();  // drain
    impl.drained = true;
}

}  // namespace veneer

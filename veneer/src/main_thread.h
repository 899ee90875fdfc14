// Carrying work to the GTK main thread and results back.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <kavel/result.h>

namespace veneer::detail {

inline constexpr const char* kLoopGone = "the event loop is gone";

class MainThread {
public:
    MainThread();  // the calling thread is the main thread

    bool is_current() const { return std::this_thread::get_id() == id_; }

    // Queues `run` on the loop. When the loop ends before it runs, `cancel`
    // runs instead, on the closing thread. False when the loop is already gone.
    bool post(std::function<void()> run, std::function<void()> cancel = {});

    // Runs `run` at once when called on the main thread, else posts it as
    // `post` does (and answers as it does). On the main thread nothing is
    // wrapped or queued.
    template <class Run, class Cancel = std::function<void()>>
    bool run_or_post(Run&& run, Cancel&& cancel = {}) {
        if (is_current()) {
            std::forward<Run>(run)();
            return true;
        }
        return post(std::forward<Run>(run), std::forward<Cancel>(cancel));
    }

    // Runs `fn` on the main thread and gives back its result: at once when
    // already there, else queued and waited for.
    template <class T, class E>
    kavel::Result<T, E> call(std::function<kavel::Result<T, E>()> fn) {
        if (is_current()) return fn();
        auto promise = std::make_shared<std::promise<kavel::Result<T, E>>>();
        auto future = promise->get_future();
        bool queued = post([promise, fn = std::move(fn)] { promise->set_value(fn()); },
                           [promise] { promise->set_value(kavel::Err{E(kLoopGone)}); });
        if (!queued) return kavel::Err{E(kLoopGone)};
        return future.get();
    }

    // The loop has ended: no more posts; queued work is cancelled.
    void close();
    bool closed() const;

private:
    struct Job {
        std::function<void()> run;
        std::function<void()> cancel;
    };
    static int drain(void* self);

    std::thread::id id_;
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    bool wake_pending_ = false;
    bool closed_ = false;
};

}  // namespace veneer::detail

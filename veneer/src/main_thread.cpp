#include "main_thread.h"

#include <glib.h>

namespace veneer::detail {

MainThread::MainThread() : id_(std::this_thread::get_id()) {}

bool MainThread::post(std::function<void()> run, std::function<void()> cancel) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        jobs_.push_back({std::move(run), std::move(cancel)});
        wake = !wake_pending_;
        wake_pending_ = true;
    }
    // One idle source drains every job queued meanwhile, in order.
    if (wake) g_idle_add_full(G_PRIORITY_DEFAULT, &MainThread::drain, this, nullptr);
    return true;
}

int MainThread::drain(void* self_ptr) {
    auto* self = static_cast<MainThread*>(self_ptr);
    std::deque<Job> jobs;
    {
        std::lock_guard lock(self->mutex_);
        jobs.swap(self->jobs_);
        self->wake_pending_ = false;
    }
    for (auto& job : jobs) job.run();
    return G_SOURCE_REMOVE;
}

void MainThread::close() {
    std::deque<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        if (job.cancel) job.cancel();
}

bool MainThread::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace veneer::detail

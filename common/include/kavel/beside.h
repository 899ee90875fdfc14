// Work that runs beside the caller's own.
#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace kavel {

// Runs `job` on a thread of its own; the future's get() waits for its result.
// With no thread to spare, get() runs it on the caller's thread instead.
template <class Job>
std::future<std::invoke_result_t<Job>> run_beside(Job job) {
    try {
        return std::async(std::launch::async, job);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(job));
    }
}

}  // namespace kavel

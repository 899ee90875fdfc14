// The download's progress, as pages hear it: the "kavel://update-progress"
// event after each chunk.
#pragma once

#include <cstdint>

#include <kavel/result.h>
#include <veneer/app.h>

namespace kavel::shell {

struct UpdateProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::int32_t percent = -1;
};

// -1 when total is 0, else received / total as 0..100 rounded half away
// from zero (more than announced still gives 100).
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// Raises "kavel://update-progress" for every listening page and native listener.
kavel::Status emit_update_progress(const veneer::AppHandle& app, const UpdateProgress& progress);

}  // namespace kavel::shell

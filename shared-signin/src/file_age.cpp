/*
 * Compares a file's modification time with the wall clock, both turned into whole nanoseconds.
 */
#include "file_age.h"

#include <cstdint>
#include <ctime>

namespace kavel::signin::detail {
namespace {

std::int64_t to_ns(const timespec& ts) { return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec; }

}  // namespace

bool modified_longer_ago_than(const struct stat& st, std::chrono::nanoseconds age) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t modified = to_ns(st.st_mtim);
    std::int64_t current = to_ns(now);
    // Without this, a negative age could match a file stamped now or later.
    if (modified >= current) return false;
    return current - modified > age.count();
}

}  // namespace kavel::signin::detail

#include "update/update_progress.h"

#include <cmath>

namespace kavel::shell {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) return -1;
    double percent = std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
    return percent > 100.0 ? 100 : static_cast<std::int32_t>(percent);
}

kavel::Status emit_update_progress(const veneer::AppHandle& app, const UpdateProgress& progress) {
    // Pages get the members in this order.
    app.emit(
        "kavel://update-progress",
        veneer::OrderedJson{{"received", progress.received}, {"total", progress.total}, {"percent", progress.percent}});
    return {};
}

}  // namespace kavel::shell

/*
 * Starts the clearing and navigates from its callback, or navigates directly when the clearing
 * could not start.
 */
#include "signin/clear_and_load.h"

namespace kavel::shell {

kavel::Status clear_and_load(const veneer::Window& window, const weburl::Url& address) {
    auto started =
        window.clear_all_browsing_data([window, address](const kavel::Status&) { (void)window.navigate(address); });
    if (started) return {};
    return window.navigate(address);
}

}  // namespace kavel::shell

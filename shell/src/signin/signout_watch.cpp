/*
 * Compares the stored sign-out marker with the newest one this process has seen, and clears the
 * main window when the marker is newer. The timed loop and the focus listener both call the same
 * check and share the atomic value.
 */
#include "signin/signout_watch.h"

#include <chrono>
#include <thread>

#include <shared_signin/signin_dir.h>
#include <shared_signin/signout_marker.h>
#include <weburl/url.h>

#include "signin/clear_and_load.h"
#include "signin/signin_log.h"

namespace kavel::shell {

// Also advanced by start-up and by the page's own forget command, so that the watch does not act
// on sign-outs they have already taken in.
std::atomic<std::int64_t> last_seen_signout{0};

namespace {
constexpr auto kWatchPeriod = std::chrono::milliseconds(1500);
}

bool check_signed_out_elsewhere(const veneer::Window& main_window, const std::string& start_address) {
    std::int64_t marker = signin::read_signed_out_at(signin::signin_dir());
    // Read and exchange are two steps: two checks at once may both act, and
    // acting twice is harmless. A lower marker never acts.
    if (marker > last_seen_signout.load()) {
        // Recorded before the clearing, so the next check finds the values equal and does nothing.
        last_seen_signout.exchange(marker);
        signin_log("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
        if (auto address = weburl::parse(start_address)) return clear_and_load(main_window, *address).ok();
    }
    // The URL itself is unused; failing to get it ends watch_signout_loop.
    return main_window.url().ok();
}

void watch_signout_loop(const veneer::Window& main_window, const std::string& start_address) {
    do std::this_thread::sleep_for(kWatchPeriod);
    while (check_signed_out_elsewhere(main_window, start_address));
}

std::function<void(const veneer::WindowEvent&)> signout_focus_listener(veneer::Window main_window,
                                                                       std::string start_address) {
    // The listener owns its window handle and address, as it outlives this call.
    return [main_window = std::move(main_window),
            start_address = std::move(start_address)](const veneer::WindowEvent& event) {
        if (event.kind == veneer::WindowEvent::Kind::FocusGained)
            (void)check_signed_out_elsewhere(main_window, start_address);
    };
}

}  // namespace kavel::shell

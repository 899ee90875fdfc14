// Sending a window back to a sign-in page with nothing of its old session.
#pragma once

#include <kavel/result.h>
#include <veneer/window.h>
#include <weburl/url.h>

namespace kavel::shell {

// Clears all browsing data of the window's web view, then loads `address`.
// The load waits for the clearing to end, so that the page cannot start
// with the old cookies; a failed clearing still loads. Fails when the
// request cannot reach the window (it or the event loop is gone).
kavel::Status clear_and_load(const veneer::Window& window, const weburl::Url& address);

}  // namespace kavel::shell

// What both benchmark programs do once their page has loaded, so that they
// differ only in how they make the window and answer a call.
//
//   PROGRAM --startup       prints "LOADED monotonic_ns=N" at the first
//                           load-finished and exits
//   PROGRAM --invoke CALLS  then runs CALLS round trips from the page and
//                           prints "RESULT us_per_call=X calls=CALLS"
#pragma once

#include <functional>
#include <optional>

typedef struct _WebKitWebView WebKitWebView;

namespace bench {

struct Mode {
    bool invoke = false;
    int calls = 0;
};

// The mode from the command line, or none (after a usage line on stderr).
std::optional<Mode> parse_mode(int argc, char** argv);

// On the first WEBKIT_LOAD_FINISHED of `view`: stamps it on stdout, runs the
// round trips in invoke mode, then calls `quit` with the exit code.
void watch_page(WebKitWebView* view, Mode mode, std::function<void(int)> quit);

}  // namespace bench

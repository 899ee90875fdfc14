// Where a window goes and how large it is, worked out on the main thread
// against the window manager, which answers every request later.
#pragma once

#include <functional>
#include <memory>

#include <kavel/result.h>
#include <veneer/window.h>

namespace veneer::detail {

struct WindowState;

// Logical pixels as GTK takes them: whole, and at least one.
int to_pixels(double logical);

// Moves the window so that it sits, frame included, in the middle of its
// monitor's work area, by the inner size GTK reports.
void centre(WindowState& w);

// Sets the inner size and centres the window by the size it will have.
// While the window is still in full screen or maximised state it waits on
// the main loop first, a second at most. `done` runs on the main thread once
// the size is set, or with a failure when the window closes before.
void resize_and_centre(std::shared_ptr<WindowState> w, LogicalSize logical, std::function<void(kavel::Status)> done);

}  // namespace veneer::detail

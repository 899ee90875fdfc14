// The framework's handling of files dropped on a web view.
#pragma once

#include <memory>

namespace veneer::detail {

struct WindowState;

// Files dropped on the window's web view become the event "veneer://drag-drop"
// ({"paths": [...]}) for its page, instead of the web view opening them.
void connect_drag_drop(const std::shared_ptr<WindowState>& window);

inline constexpr const char* kDragDropEvent = "veneer://drag-drop";

}  // namespace veneer::detail

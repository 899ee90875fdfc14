// The panel's own page in the main window shows its window (the gate) and
// signals that it is ready.
#include "core/command_bodies.h"
#include "core/own_panel_page.h"

namespace kavel::shell {

veneer::Answer kavel_gate_open(veneer::Invoke& call, veneer::AppHandle&) {
    if (!is_own_panel_page(call.window)) return kavel::fail("gate: not the application's own page");
    KAVEL_RETURN_IF_ERROR(call.window.show());
    return veneer::Json(nullptr);
}

veneer::Answer kavel_app_ready(veneer::Invoke& call, veneer::AppHandle&) {
    if (!is_own_panel_page(call.window)) return kavel::fail("ready: not the application's own page");
    return veneer::Json(nullptr);
}

}  // namespace kavel::shell

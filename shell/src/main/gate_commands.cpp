// The panel's own page in the main window shows its window (the gate) and
// signals that it is ready.
#include "main/command_bodies.h"
#include "main/own_page.h"

namespace kavel::shell {

void kavel_gate_open(veneer::Invoke& call, veneer::AppHandle&) {
    if (!is_own_panel_page(call.window)) return call.responder.reject("gate: not the application's own page");
    if (auto shown = call.window.show(); !shown) return call.responder.reject(shown.error());
    call.responder.resolve(nullptr);
}

void kavel_app_ready(veneer::Invoke& call, veneer::AppHandle&) {
    if (!is_own_panel_page(call.window)) return call.responder.reject("ready: not the application's own page");
    call.responder.resolve(nullptr);
}

}  // namespace kavel::shell

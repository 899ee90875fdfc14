// The self-update's commands' own step: the delayed exit after an install.
// The command bodies are declared in command_bodies.h.
#pragma once

#include <veneer/app.h>

namespace kavel::shell {

// The exit thread's body: 900 ms later, ends the event loop with code 0.
void exit_after_delay(const veneer::AppHandle& app);

}  // namespace kavel::shell

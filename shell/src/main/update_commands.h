// The self-update's native side: the update folder, the progress event and
// the delayed exit. The command bodies are declared in command_bodies.h.
#pragma once

#include <cstdint>
#include <filesystem>

#include <kavel/result.h>
#include <veneer/app.h>

namespace kavel::shell {

struct UpdateProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::int32_t percent = -1;
};

// "kavel-update" in $TMPDIR (taken as it is, even empty), else in /tmp.
std::filesystem::path update_folder();

// Raises "kavel://update-progress" for every listening page and native listener.
kavel::Status emit_update_progress(const veneer::AppHandle& app, const UpdateProgress& progress);

// The exit thread's body: 900 ms later, ends the event loop with code 0.
void exit_after_delay(const veneer::AppHandle& app);

}  // namespace kavel::shell

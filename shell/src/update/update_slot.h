// The download in progress of a self-update, shared through the app's
// managed state. The setup hook registers it empty before any window exists:
//     app.manage(kavel::shell::UpdateSlot{});
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "update/update_folder.h"

namespace kavel::shell {

struct UpdateDownload {
    std::string path;            // the update folder joined with the cleaned name
    std::uint64_t total = 0;     // announced by the page; 0: not announced
    std::uint64_t received = 0;  // bytes appended so far
    // The folder begin checked, and the name of the file it made there: the
    // chunks are written through this folder, whatever is at its path now.
    std::shared_ptr<const UpdateFolder> folder;
    std::string name;
};

struct UpdateSlot {
    std::mutex lock;
    std::optional<UpdateDownload> current;  // guarded by `lock`

    UpdateSlot() = default;
    // Managed state is moved in once before it is shared; the lock is never
    // held then, so a moved-to slot starts with a fresh one.
    UpdateSlot(UpdateSlot&& other) noexcept : current(std::move(other.current)) {}
    UpdateSlot& operator=(UpdateSlot&&) = delete;
    UpdateSlot(const UpdateSlot&) = delete;
    UpdateSlot& operator=(const UpdateSlot&) = delete;
    ~UpdateSlot() = default;
};

}  // namespace kavel::shell

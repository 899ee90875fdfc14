#include "main/update_commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include <context/build_settings.h>
#include <kavel/unique_fd.h>
#include <veneer/args.h>

#include "main/child_process.h"
#include "main/command_bodies.h"
#include "main/fd_io.h"
#include "main/lossy_utf8.h"
#include "main/update_copy.h"
#include "main/update_folder.h"
#include "main/update_installer.h"
#include "main/update_slot.h"

namespace kavel::shell {
namespace {

kavel::Status start_installer(const std::string& installer, InstallerKind kind) {
    kavel::Status started;
    switch (kind) {
        case InstallerKind::Windows:
            started = start_detached(installer, {"/S", "/UPDATE", "/R"}, ChildStreams{.quiet = true});
            break;
        case InstallerKind::AppImage:
            started = start_detached(installer, {}, ChildStreams{.quiet = true});
            break;
        case InstallerKind::Other:
            started = start_detached("xdg-open", {installer}, ChildStreams{.quiet = true});
            break;
    }
    if (!started) return kavel::fail("Failed to start installer: " + started.error());
    return {};
}

void reject(veneer::Invoke& call, const std::string& text) { call.responder.reject(text); }

}  // namespace

std::filesystem::path update_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    return std::filesystem::path(tmpdir ? tmpdir : "/tmp") / "kavel-update";
}

kavel::Status emit_update_progress(const veneer::AppHandle& app, const UpdateProgress& progress) {
    // Pages get the members in this order.
    app.emit("kavel://update-progress", veneer::OrderedJson{{"received", progress.received},
                                                            {"total", progress.total},
                                                            {"percent", progress.percent}});
    return {};
}

void exit_after_delay(veneer::AppHandle app) {
    std::this_thread::sleep_for(std::chrono::seconds(0) + std::chrono::nanoseconds(900'000'000));
    // Carried to the event loop; when the loop is already gone it cleans up
    // and ends the process here.
    app.request_exit(0);
}

void kavel_update_begin(veneer::Invoke& call, veneer::AppHandle& app) {
    auto slot = app.state<UpdateSlot>();
    auto filename = veneer::args::required_text(call, "filename");
    if (!filename) return reject(call, filename.error());
    auto total = veneer::args::optional_u64(call, "total");
    if (!total) return reject(call, total.error());

    auto name = sanitize_installer_name(*filename);
    if (!name) return reject(call, name.error());
    if (!is_supported_installer(*name)) return reject(call, "unsupported installer kind");

    auto folder = UpdateFolder::create(update_folder());
    if (!folder) return reject(call, folder.error());
    std::string path = (folder->path() / *name).string();
    kavel::UniqueFd file(
        ::openat(folder->fd(), name->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return reject(call, os_error_text(errno));

    if (!slot) return reject(call, "state poisoned");
    {
        std::lock_guard guard(slot->lock);
        slot->current = UpdateDownload{path, total->value_or(0), 0};
    }
    call.responder.resolve(lossy_utf8(path));
}

void kavel_update_chunk(veneer::Invoke& call, veneer::AppHandle& app) {
    auto slot = app.state<UpdateSlot>();
    auto data = veneer::args::required_text(call, "data");
    if (!data) return reject(call, data.error());
    auto bytes = decode_update_chunk(*data);
    if (!bytes) return reject(call, "bad base64");
    if (!slot) return reject(call, "state poisoned");

    UpdateProgress progress;
    {
        std::lock_guard guard(slot->lock);
        if (!slot->current) return reject(call, "no download in progress");
        UpdateDownload& download = *slot->current;
        // Appending only: the file must still be the one begin created.
        kavel::UniqueFd file(::open(download.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (!file) return reject(call, os_error_text(errno));
        auto wrote = write_all(file.get(), *bytes);
        if (!wrote) return reject(call, wrote.error());
        download.received += bytes->size();
        progress = {download.received, download.total, update_percent(download.received, download.total)};
    }
    (void)emit_update_progress(app, progress);
    call.responder.resolve(progress.received);
}

void kavel_update_install(veneer::Invoke& call, veneer::AppHandle& app) {
    auto slot = app.state<UpdateSlot>();
    if (!slot) return reject(call, "state poisoned");
    UpdateDownload download;
    {
        std::lock_guard guard(slot->lock);
        if (!slot->current) return reject(call, "no download in progress");
        download = *slot->current;
    }

    struct stat info {};
    if (::stat(download.path.c_str(), &info) != 0 || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) != download.received)
        return reject(call, "incomplete download");
    if (download.total != 0 && download.total != download.received) return reject(call, "size mismatch");

    // Checked again here: what is about to start must be this user's alone.
    std::filesystem::path path(download.path);
    auto folder = UpdateFolder::open(path.parent_path());
    if (!folder) return reject(call, folder.error());
    InstallerKind kind = installer_kind(path.filename().string());
    auto installer = copy_verified_installer(*folder, path.filename(), download.received, kind,
                                             kavel::settings::update_trust_key_hex());
    if (!installer) return reject(call, installer.error());
    auto started = start_installer(installer->string(), kind);
    if (!started) return reject(call, started.error());

    try {
        std::thread(exit_after_delay, app).detach();
    } catch (const std::system_error&) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }
    call.responder.resolve(lossy_utf8(download.path));
}

}  // namespace kavel::shell

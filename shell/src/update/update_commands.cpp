/*
 * Takes an update from the page to a running installer in three commands that share one
 * UpdateSlot. Begin creates an empty file and records the download, each chunk is decoded and
 * appended, and install compares sizes and starts a verified copy. Chunk and install fail until
 * begin has filled the slot; another begin replaces the record. The slot's lock also covers the
 * chunk's file write, so two chunks cannot interleave. After a successful start the program ends
 * itself from a separate thread.
 */
#include "update/update_commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include <context/build_settings.h>
#include <kavel/fd_io.h>
#include <kavel/os_error.h>
#include <kavel/text.h>
#include <kavel/unique_fd.h>
#include <veneer/args.h>

#include "core/child_process.h"
#include "core/command_bodies.h"
#include "core/detached_thread.h"
#include "update/update_chunk.h"
#include "update/update_copy.h"
#include "update/update_folder.h"
#include "update/update_installer.h"
#include "update/update_progress.h"
#include "update/update_slot.h"

namespace kavel::shell {
namespace {

kavel::Status start_installer(const std::string& installer, InstallerKind kind) {
    kavel::Status started;
    // A new InstallerKind needs a case of its own: without one, `started` would keep its default
    // value, which counts as success, and nothing would be launched.
    switch (kind) {
        case InstallerKind::Windows:
            started = start_detached(installer, {"/S", "/UPDATE", "/R"}, ChildStreams{.quiet = true});
            break;
        case InstallerKind::AppImage: started = start_detached(installer, {}, ChildStreams{.quiet = true}); break;
        case InstallerKind::Other:
            started = start_detached("xdg-open", {installer}, ChildStreams{.quiet = true});
            break;
    }
    if (!started) return kavel::fail("Failed to start installer: " + started.error());
    return {};
}

constexpr const char* kStatePoisoned = "state poisoned";
constexpr const char* kNoDownload = "no download in progress";

}  // namespace

void exit_after_delay(const veneer::AppHandle& app) {
    // Blocks its thread for the whole delay, which is why install runs it on a detached one and
    // can answer the page meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    // Carried to the event loop; when the loop is already gone it cleans up
    // and ends the process here.
    app.request_exit(0);
}

veneer::Answer kavel_update_begin(veneer::Invoke& call, veneer::AppHandle& app) {
    auto slot = app.state<UpdateSlot>();
    KAVEL_TRY(auto filename, veneer::args::required_text(call, "filename"));
    KAVEL_TRY(auto total, veneer::args::optional_u64(call, "total"));

    // From here on the sanitized name is used, not the page's text. Both name checks come before
    // anything is created on disk.
    KAVEL_TRY(auto name, sanitize_installer_name(filename));
    if (!is_supported_installer(name)) return kavel::fail("unsupported installer kind");

    KAVEL_TRY(auto folder, UpdateFolder::create(update_folder()));
    std::string path = (folder.path() / name).string();
    // Opened relative to the folder's descriptor, so the file lands in the folder just checked
    // even if its path is changed. O_TRUNC empties a leftover of the same name, and O_NOFOLLOW
    // refuses a symbolic link there.
    kavel::UniqueFd file(
        ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return kavel::fail(os_error_text(errno));

    if (!slot) return kavel::fail(kStatePoisoned);
    {
        std::lock_guard guard(slot->lock);
        // A missing total is stored as 0, which install takes as "not announced". The path was
        // built earlier because the folder and name are moved from here; it is copied since the
        // answer still needs it.
        slot->current = UpdateDownload{.path = path,
                                       .total = total.value_or(0),
                                       .received = 0,
                                       .folder = std::make_shared<const UpdateFolder>(std::move(folder)),
                                       .name = std::move(name)};
    }
    return veneer::Json(lossy_utf8(path));
}

veneer::Answer kavel_update_chunk(veneer::Invoke& call, veneer::AppHandle& app) {
    auto slot = app.state<UpdateSlot>();
    // A chunk is about a megabyte of text: taken out of the call and decoded
    // where it lies, so no copy of it or of its bytes is made.
    KAVEL_TRY(auto data, veneer::args::take_required_text(call, "data"));
    auto* buffer = reinterpret_cast<std::uint8_t*>(data.data());
    // Base64 yields three bytes for four characters, so the text's own storage is large enough.
    // `bytes` then points into `data`, which must live until the write. Bad input fails here,
    // before the file or the count is touched.
    auto decoded = decode_update_chunk_into(data, {buffer, data.size()});
    if (!decoded) return kavel::fail("bad base64");
    std::span<const unsigned char> bytes(buffer, *decoded);
    if (!slot) return kavel::fail(kStatePoisoned);

    UpdateProgress progress;
    {
        std::lock_guard guard(slot->lock);
        if (!slot->current) return kavel::fail(kNoDownload);
        UpdateDownload& download = *slot->current;
        // Appending only, to the file of that name in the folder begin
        // checked: no folder put at its path since, and no link, is used.
        kavel::UniqueFd file(
            ::openat(download.folder->fd(), download.name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (!file) return kavel::fail(os_error_text(errno));
        KAVEL_RETURN_IF_ERROR(kavel::write_all(file.get(), std::as_bytes(bytes)));
        // Counted only after the whole write succeeded. If a failed write left some bytes behind,
        // the file is longer than this count and install refuses it.
        download.received += bytes.size();
        // Copied out so that the event and the answer need no lock.
        progress = {download.received, download.total, update_percent(download.received, download.total)};
    }
    (void)emit_update_progress(app, progress);
    // The running total, not this chunk's size: chunks of 300 and 200 bytes answer 300, then 500.
    return veneer::Json(progress.received);
}

veneer::Answer kavel_update_install(veneer::Invoke&, veneer::AppHandle& app) {
    auto slot = app.state<UpdateSlot>();
    if (!slot) return kavel::fail(kStatePoisoned);
    UpdateDownload download;
    {
        std::lock_guard guard(slot->lock);
        if (!slot->current) return kavel::fail(kNoDownload);
        // Works on a copy, so the lock is not held during the checks and the copying below. The
        // slot keeps its record, so install can be called again after a failure.
        download = *slot->current;
    }

    struct stat info {};
    // The sign is tested before the cast, which would turn a negative size into a huge one. An
    // empty file is refused too.
    if (::stat(download.path.c_str(), &info) != 0 || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) != download.received)
        return kavel::fail(kIncompleteDownload);
    if (download.total != 0 && download.total != download.received) return kavel::fail("size mismatch");

    // Checked again here: what is about to start must be this user's alone.
    std::filesystem::path path(download.path);
    KAVEL_TRY(auto folder, UpdateFolder::open(path.parent_path()));
    // The path returned here is the one started; the answer to the page still names the download.
    KAVEL_TRY(auto installer, copy_verified_installer(folder, path.filename(), download.received,
                                                      kavel::settings::update_trust_key_hex()));
    // A failed start returns here, before the exit is scheduled, so the program keeps running.
    KAVEL_RETURN_IF_ERROR(start_installer(installer.string(), installer_kind(path.filename().string())));

    run_on_detached_thread(exit_after_delay, app);
    return veneer::Json(lossy_utf8(download.path));
}

}  // namespace kavel::shell

#include "update_commands.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include <context/build_settings.h>
#include <veneer/args.h>

#include "child_process.h"
#include "command_bodies.h"
#include "lossy_utf8.h"
#include "update_installer.h"
#include "update_signature.h"
#include "update_slot.h"

namespace kavel::shell {
namespace {

// An open file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string last_os_error() { return os_error_text(errno); }

// Writes every byte; on failure tells how many reached the file.
kavel::Status write_all(int fd, const std::uint8_t* data, std::size_t size, std::size_t& written) {
    written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return kavel::fail(last_os_error());
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

kavel::Result<std::string> read_whole_file(const std::string& path) {
    // No symlinks: the update folder may lie in a directory others can write to.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return kavel::fail(last_os_error());
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return kavel::fail(last_os_error());
        }
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Writes the verified installer into a new folder only this user can write
// to, so that what is started is exactly what was verified.
kavel::Result<std::string> store_verified(const std::filesystem::path& download, std::string_view installer,
                                          InstallerKind kind) {
    std::string pattern = (download.parent_path() / "verified-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return kavel::fail(last_os_error());
    // Readable by others (a package installer may run as another user),
    // writable by none.
    ::chmod(pattern.c_str(), 0755);
    std::string path = (std::filesystem::path(pattern) / download.filename()).string();
    mode_t mode = kind == InstallerKind::AppImage ? 0755 : 0644;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) return kavel::fail(last_os_error());
    std::size_t written = 0;
    auto wrote = write_all(fd.get(), reinterpret_cast<const std::uint8_t*>(installer.data()), installer.size(),
                           written);
    if (!wrote) return kavel::fail(wrote.error());
    // The mode asked for at creation is cut by the file-creation mask.
    if (kind == InstallerKind::AppImage) (void)::fchmod(fd.get(), 0755);
    return path;
}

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

    std::filesystem::path folder = update_folder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return reject(call, os_error_text(error.value()));
    std::string path = (folder / *name).string();
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return reject(call, last_os_error());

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
        Fd file(::open(download.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (!file) return reject(call, last_os_error());
        std::size_t written = 0;
        auto wrote = write_all(file.get(), bytes->data(), bytes->size(), written);
        if (!wrote) return reject(call, wrote.error());
        download.received += written;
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

    auto file = read_whole_file(download.path);
    if (!file) return reject(call, file.error());
    auto installer = verified_installer(*file, kavel::settings::update_trust_key_hex());
    if (!installer) return reject(call, installer.error());

    std::filesystem::path path(download.path);
    InstallerKind kind = installer_kind(path.filename().string());
    auto stored = store_verified(path, *installer, kind);
    if (!stored) return reject(call, stored.error());
    auto started = start_installer(*stored, kind);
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

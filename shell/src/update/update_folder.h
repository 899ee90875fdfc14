// The update folder, and the folders made in it, checked to be this user's
// alone: a real folder (no link), owned by the effective user and writable by
// nobody else. An account that owned the folder, or could write to it, could
// swap a verified installer for its own between the check and the start. An
// own folder that others may write to is closed to them and then used.
// Files inside are reached through the open folder, so a folder put in its
// place after the check is never used.
#pragma once

#include <filesystem>

#include <kavel/result.h>
#include <kavel/unique_fd.h>

namespace kavel::shell {

// "kavel-update" in $TMPDIR (taken as it is, even empty), else in /tmp.
std::filesystem::path update_folder();

class UpdateFolder {
public:
    // Opens the folder, making it first (mode 0700; missing parents as usual)
    // when it is missing.
    static kavel::Result<UpdateFolder> create(const std::filesystem::path& path);
    // Opens an existing folder.
    static kavel::Result<UpdateFolder> open(const std::filesystem::path& path);

    // A new folder inside this one: "verified-" and six random characters,
    // mode 0700.
    kavel::Result<UpdateFolder> make_private_folder() const;

    const std::filesystem::path& path() const { return path_; }
    // A descriptor (O_PATH) for the *at() calls on what is inside.
    int fd() const { return fd_.get(); }

private:
    UpdateFolder(std::filesystem::path path, kavel::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    static kavel::Result<UpdateFolder> open_at(int at, const std::filesystem::path& name, std::filesystem::path path);

    std::filesystem::path path_;
    kavel::UniqueFd fd_;
};

}  // namespace kavel::shell

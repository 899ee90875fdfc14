#include "update/update_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

#include <kavel/os_error.h>
#include <kavel/text.h>

namespace kavel::shell {
namespace {

std::string random_suffix() {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kAlphabet[pick(random)];
    return suffix;
}

// Takes the write bit of group and others from the folder `checked` is the
// status of, open on `fd` (O_PATH). The folder is made with 0777 before the
// file-creation mask, so a shell that ran under a mask such as 002 (another
// panel's, an earlier build) leaves one that others may write to; it is this
// user's, so it is mended rather than refused. The change goes through a
// descriptor of that very folder, never through its name, and is checked on
// it afterwards.
kavel::Status close_to_others(int fd, const struct stat& checked, const std::string& folder) {
    kavel::UniqueFd dir(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return kavel::fail(os_error_text(errno));
    if (::fchmod(dir.get(), checked.st_mode & 07777 & ~mode_t{S_IWGRP | S_IWOTH}) != 0)
        return kavel::fail(os_error_text(errno));
    struct stat info {};
    if (::fstat(dir.get(), &info) != 0) return kavel::fail(os_error_text(errno));
    if (info.st_dev != checked.st_dev || info.st_ino != checked.st_ino || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return kavel::fail(folder + " writable by others");
    return {};
}

}  // namespace

std::filesystem::path update_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    return std::filesystem::path(tmpdir ? tmpdir : "/tmp") / "kavel-update";
}

kavel::Result<UpdateFolder> UpdateFolder::open_at(int at, const std::filesystem::path& name,
                                                  std::filesystem::path path) {
    // O_PATH with O_NOFOLLOW opens a link itself, so its owner is what is checked.
    kavel::UniqueFd fd(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return kavel::fail(os_error_text(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return kavel::fail(os_error_text(errno));
    std::string folder = "kavel_update: update folder " + lossy_utf8(path.string());
    if (info.st_uid != ::geteuid()) return kavel::fail(folder + " not owned by you");
    if (!S_ISDIR(info.st_mode)) return kavel::fail(folder + " is not a folder");
    if (info.st_mode & (S_IWGRP | S_IWOTH)) KAVEL_RETURN_IF_ERROR(close_to_others(fd.get(), info, folder));
    return UpdateFolder(std::move(path), std::move(fd));
}

kavel::Result<UpdateFolder> UpdateFolder::open(const std::filesystem::path& path) {
    return open_at(AT_FDCWD, path, path);
}

kavel::Result<UpdateFolder> UpdateFolder::create(const std::filesystem::path& path) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (error) return kavel::fail(os_error_text(error.value()));
    // Made for this user alone whatever the file-creation mask allows.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return kavel::fail(os_error_text(errno));
    return open(path);
}

kavel::Result<UpdateFolder> UpdateFolder::make_private_folder() const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "verified-" + random_suffix();
        if (::mkdirat(fd(), name.c_str(), 0700) == 0) return open_at(fd(), name, path_ / name);
        if (errno != EEXIST) return kavel::fail(os_error_text(errno));
    }
    return kavel::fail(os_error_text(EEXIST));
}

}  // namespace kavel::shell

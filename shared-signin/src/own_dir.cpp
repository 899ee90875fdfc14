#include "own_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <kavel/os_error.h>

namespace kavel::signin::detail {
namespace {

// Said once: the watch reads the marker every 1.5 s, and the reason does not
// change until someone removes the directory.
void say_refused(const std::string& dir, const std::string& reason) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    std::string line = "[kavel-signin] the sign-in directory " + dir + " " + reason +
                       ": the shared sign-in cannot use it until it is removed\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

Result<UniqueFd, std::string> refuse(const std::string& dir, const std::string& reason) {
    say_refused(dir, reason);
    return fail("the sign-in directory " + reason);
}

}  // namespace

Result<UniqueFd, std::string> open_signin_dir(const std::string& dir, DirAccess access) {
    // In the shared temporary directory the name is predictable: another
    // account can make it first, or put a link there.
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        int error = errno;
        struct stat st {};
        if ((error == ENOTDIR || error == ELOOP) && ::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(dir, "is a symbolic link");
        return fail(os_error_text(error));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
    if (st.st_uid != ::geteuid())
        return refuse(dir, "belongs to another account (uid " + std::to_string(st.st_uid) + ")");
    // Ours: nobody else may add, replace or remove its files. A failure here
    // changes nothing that the owner check has not already settled.
    if (access == DirAccess::write && (st.st_mode & 07777) != 0700) (void)::fchmod(fd.get(), 0700);
    return fd;
}

}  // namespace kavel::signin::detail

// The sign-in directory as a descriptor: the user's own, never reached
// through a link. Every file of the sign-in is opened relative to it.
#pragma once

#include <string>

#include <kavel/result.h>
#include <kavel/unique_fd.h>

namespace kavel::signin::detail {

enum class DirAccess {
    read,   // as it is: the marker's readers change nothing
    write,  // closed to others (mode 0700) once opened
};

// The directory when it is a real directory that this user owns. A link at
// its name or another account's directory is refused, with one line on
// standard error the first time in this process; any other failure is the
// operating system's text.
Result<UniqueFd, std::string> open_signin_dir(const std::string& dir, DirAccess access);

}  // namespace kavel::signin::detail

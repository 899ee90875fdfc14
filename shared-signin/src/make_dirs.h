// mkdir -p for the sign-in directory.
#pragma once

#include <string>

namespace kavel::signin::detail {

// Creates `path` and its missing parents with mode 0777 (before the umask).
// 0 on success (an existing directory included), else the errno.
int make_dirs(const std::string& path);

}  // namespace kavel::signin::detail

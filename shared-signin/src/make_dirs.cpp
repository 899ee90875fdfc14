#include "make_dirs.h"

#include <sys/stat.h>

#include <cerrno>

namespace kavel::signin::detail {
namespace {

int make_one(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    // A link, even a dangling one, is left for the opener to refuse.
    if (error == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return 0;
    return error;
}

}  // namespace

int make_dirs(const std::string& path) {
    if (path.empty()) return ENOENT;
    // Each prefix that ends before a '/', then the whole path.
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/' || path[i - 1] == '/') continue;
        if (int error = make_one(path.substr(0, i))) return error;
    }
    return make_one(path);
}

}  // namespace kavel::signin::detail

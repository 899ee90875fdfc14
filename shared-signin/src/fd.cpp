/*
 * Loops over the raw read and write calls until the whole job is done, since either may move fewer
 * bytes than asked or be interrupted by a signal.
 */
#include "fd.h"

#include <cerrno>

namespace kavel::signin::detail {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // After a short write, say 3 of 10 bytes, the remaining 7 go out from offset 3.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> read_all(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return text;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace kavel::signin::detail

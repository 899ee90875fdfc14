/*
 * Repeats write and read until the job is done, since one call may move fewer bytes than asked or
 * be interrupted by a signal. A failure part-way leaves the descriptor's offset past the bytes
 * already moved.
 */
#include <kavel/fd_io.h>

#include <unistd.h>

#include <cerrno>

#include <kavel/os_error.h>

namespace kavel {

Status write_all(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        // A short write is no error: the span shrinks to the unwritten tail and the loop goes on.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

Result<std::size_t> read_full(int fd, std::span<std::byte> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        // End of file counts as success, so only a count below the buffer's size tells the caller.
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return filled;
}

Result<std::string> read_all(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return text;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace kavel

// Whole reads and writes on a file descriptor, resuming after signals. A
// failure is the operating system's text for it (os_error.h).
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include <kavel/result.h>

namespace kavel {

// Writes every byte.
Status write_all(int fd, std::span<const std::byte> bytes);

// Fills `buffer`, or as much of it as the file still holds; the count read.
Result<std::size_t> read_full(int fd, std::span<std::byte> buffer);

// Everything from the current offset to the end of the file.
Result<std::string> read_all(int fd);

}  // namespace kavel

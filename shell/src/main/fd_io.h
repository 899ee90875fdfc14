// Whole reads and writes on a file descriptor, resuming after signals.
#pragma once

#include <cstddef>
#include <span>

#include <kavel/result.h>

namespace kavel::shell {

// Writes every byte; fails with the operating system's text.
kavel::Status write_all(int fd, std::span<const unsigned char> bytes);

// Fills `buffer`, or as much of it as the file still holds; the count read.
kavel::Result<std::size_t> read_full(int fd, std::span<unsigned char> buffer);

}  // namespace kavel::shell

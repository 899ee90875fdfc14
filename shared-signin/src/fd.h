// A file descriptor owned by scope.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <kavel/unique_fd.h>

namespace kavel::signin::detail {

using Fd = kavel::UniqueFd;

// Writes all of `data`, resuming after signals; false on any other failure.
bool write_all(int fd, const char* data, std::size_t size);

// Reads to the end, resuming after signals; nullopt on any other failure.
std::optional<std::string> read_all(int fd);

}  // namespace kavel::signin::detail

// A file descriptor owned by scope.
#pragma once

#include <cstddef>

#include <kavel/unique_fd.h>

namespace kavel::signin::detail {

using Fd = kavel::UniqueFd;

// Writes all of `data`, resuming after signals; false on any other failure.
bool write_all(int fd, const char* data, std::size_t size);

}  // namespace kavel::signin::detail

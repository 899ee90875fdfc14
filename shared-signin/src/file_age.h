// How long ago a file was last modified, by the wall clock.
#pragma once

#include <sys/stat.h>

#include <chrono>

namespace kavel::signin::detail {

// Modified strictly more than `age` ago; a time in the future never is.
bool modified_longer_ago_than(const struct stat& st, std::chrono::nanoseconds age);

}  // namespace kavel::signin::detail

// Where the sign-in directory is: shared by every desktop standalone of one user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavel::signin {

// "KAVEL_SIGNIN_DIR" when set and non-empty, else "kavel-signin-" + the
// hash of "HOME" in "XDG_RUNTIME_DIR" or the temporary directory. Reads the
// environment only; creates nothing.
std::string signin_dir();

// Low 32 bits of 64-bit FNV-1a over the bytes.
std::uint32_t home_hash(std::string_view bytes);

// "TMPDIR" unchanged when set (even empty), else "/tmp".
std::string temporary_dir();

}  // namespace kavel::signin

// The installer's authenticity: a downloaded installer file is the installer
// followed by a 64-byte Ed25519 signature over all of the installer's bytes,
// made with the platform's update key.
#pragma once

#include <cstddef>
#include <string_view>

#include <kavel/result.h>

namespace kavel::shell {

inline constexpr std::size_t kUpdateSignatureSize = 64;

// The installer part of `file` when its trailing signature verifies against
// the public key `trust_key_hex` (64 hex digits). An empty key, as in a build
// without one, refuses every file.
kavel::Result<std::string_view> verified_installer(std::string_view file, std::string_view trust_key_hex);

}  // namespace kavel::shell

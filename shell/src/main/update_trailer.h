// The signed installer file, as the shell checks it and the test tool signs it:
//
//     file      = installer || signature            (the signature is the last 64 bytes)
//     signature = Ed25519(update key, message)
//     message   = "kavel-installer-sha512\n" || SHA-512(installer)
//
// The key signs a digest of the installer, not the installer itself, so that a
// file of any size is checked in one pass with a fixed buffer: Ed25519 as
// OpenSSL offers it needs the whole message at once. The label keeps these
// signatures apart from anything else the update key might ever sign.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kavel::shell {

inline constexpr std::size_t kUpdateSignatureSize = 64;
inline constexpr std::string_view kInstallerMessageLabel = "kavel-installer-sha512\n";

using InstallerDigest = std::array<unsigned char, 64>;

// The message that the update key signs for an installer with this digest.
inline std::string installer_signed_message(const InstallerDigest& digest) {
    std::string message(kInstallerMessageLabel);
    message.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    return message;
}

}  // namespace kavel::shell

// The signed installer file, as the shell checks it and the release tool
// (tools/update-signing) writes it. This header is the one description of the
// format; both sides build and read it with the code declared here.
//
//     file      = installer || statement || length || signature
//     length    = the statement's size in bytes, 4 bytes big-endian (26 to 1024)
//     signature = Ed25519(update key, statement), 64 bytes
//     statement = "kavel-installer-statement\n"
//                 "product " identifier "\n"      this build's identifier: io.kavel.desktop.ventaro-lisk
//                 "kind " kind "\n"               exe, msi, appimage or deb: the ending the name must have
//                 "version " version "\n"         a semantic version: not lower than the running one
//                 "size " bytes "\n"              the installer's size, decimal, no leading zero
//                 "sha512 " digest "\n"           the installer's SHA-512, 128 lower-case hex digits
//
// The lines come in this order, each once, with one space after the name and
// nothing after the last line feed; anything else is malformed. The first line
// keeps these signatures apart from anything else the update key might ever
// sign. The key signs the statement, not the installer, so that a file of any
// size is checked in one pass with a fixed buffer (Ed25519 as OpenSSL offers
// it needs the whole message at once), and the statement binds the installer
// to one product, one kind and one version, so that no signed installer can be
// sent to another panel's shell, under another kind, or to a newer shell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <kavel/result.h>

namespace kavel::shell {

inline constexpr std::string_view kStatementLabel = "kavel-installer-statement\n";
inline constexpr std::size_t kMaxStatementSize = 1024;
inline constexpr std::size_t kStatementLengthSize = 4;
inline constexpr std::size_t kUpdateSignatureSize = 64;
// What follows the statement: its length and the signature.
inline constexpr std::size_t kSignedTailSize = kStatementLengthSize + kUpdateSignatureSize;

using InstallerDigest = std::array<unsigned char, 64>;

// What the update key vouches for.
struct InstallerStatement {
    std::string product;  // the product's identifier
    std::string kind;     // "exe", "msi", "appimage" or "deb"
    std::string version;  // as the statement gives it; a valid semantic version
    std::uint64_t size = 0;
    InstallerDigest sha512{};
};

// The statement's text; its fields are taken as they are.
std::string format_statement(const InstallerStatement& statement);

// The fields of a statement's text, strictly as the format above has them;
// "untrusted installer: malformed statement" for anything else.
kavel::Result<InstallerStatement> parse_statement(std::string_view text);

// Bytes as lower-case hex digits, as the statement writes its digest (and
// KAVEL_UPDATE_TRUST_KEY takes a public key).
std::string lower_hex(std::span<const unsigned char> bytes);

// The length field after a statement of `size` bytes, and its value.
std::array<unsigned char, kStatementLengthSize> statement_length_field(std::size_t size);
std::size_t read_statement_length(std::span<const unsigned char, kStatementLengthSize> field);

}  // namespace kavel::shell

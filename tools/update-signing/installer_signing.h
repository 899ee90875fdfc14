// Releasing an update: the update key, and installers signed with it in the
// format the shell checks (shell/src/update/update_statement.h). The product is
// always this build's; nothing here signs for another.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <kavel/result.h>

#include "update/update_statement.h"

namespace kavel::update_signing {

// A new Ed25519 key pair: the private key as PKCS#8 PEM in `private_pem`,
// mode 0600, and the public key as 64 hex digits and a line feed in
// `public_hex`, the form KAVEL_UPDATE_TRUST_KEY takes. Neither file may
// exist. Answers the public key's hex.
kavel::Result<std::string> make_key(const std::filesystem::path& private_pem, const std::filesystem::path& public_hex);

// What follows an installer: `statement`, its length and its signature with
// the key in `private_pem`, whatever the statement says.
kavel::Result<std::string> signed_tail(const std::filesystem::path& private_pem, std::string_view statement);

// Writes `in` followed by its signed statement to `out` (which may be `in`,
// which then gets it appended): this build's product, the kind that `out`'s
// name gives, `version` (this build's when empty), and the size and SHA-512
// of `in`, read in one pass. Answers the statement.
kavel::Result<shell::InstallerStatement> sign_installer(const std::filesystem::path& private_pem,
                                                        const std::filesystem::path& in,
                                                        const std::filesystem::path& out,
                                                        std::string_view version = {});

// The shell's checks on the signed file, against this build's terms for its
// name and the public key in the file `public_hex`. Answers the statement.
kavel::Result<shell::InstallerStatement> verify_installer(const std::filesystem::path& public_hex,
                                                          const std::filesystem::path& file);

}  // namespace kavel::update_signing

// The checks a signed installer file must pass before it may start, shared by
// the shell and the release tool's verifier (format in update_statement.h).
// The file is read once: first its tail and statement, which are checked
// before any byte of the installer is read, then the installer from its
// start with a fixed buffer, each piece handed on as it is hashed, so that
// what the caller keeps is exactly what matched the digest.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include <kavel/result.h>

#include "update/update_statement.h"

namespace kavel::shell {

// The answer when the file holds fewer bytes than the page sent.
inline constexpr const char* kIncompleteDownload = "incomplete download";

// What the statement must say.
struct InstallerTerms {
    std::string_view product;          // exactly this identifier
    std::string_view kind;             // exactly the kind the installer's name gives
    std::string_view running_version;  // a version no lower than this one
};

// This build's terms for the installer named `name`: its identifier and its
// version, and the kind of the name's ending.
InstallerTerms this_build_terms(std::string_view name);

// Where the installer's bytes go while they are checked.
using InstallerSink = std::function<kavel::Status(std::span<const unsigned char>)>;

class SignedInstaller {
public:
    // The first `size` bytes of the file open on `fd`, as far as its tail and
    // statement go: the update key `trust_key_hex` signed the statement, and
    // it names the terms' product and kind, a version no lower than theirs,
    // and the size the installer has in this file. Each refusal has its own
    // text, "untrusted installer: ..." (or "incomplete download" when the file
    // holds fewer bytes).
    static kavel::Result<SignedInstaller> read(int fd, std::uint64_t size, const InstallerTerms& terms,
                                               std::string_view trust_key_hex);

    const InstallerStatement& statement() const { return statement_; }

    // Reads the installer, hands each piece to `sink` (which may be empty),
    // and checks the whole against the statement's digest. Once.
    kavel::Status read_installer(const InstallerSink& sink) const;

private:
    SignedInstaller(int fd, InstallerStatement statement) : fd_(fd), statement_(std::move(statement)) {}

    int fd_;
    InstallerStatement statement_;
};

}  // namespace kavel::shell

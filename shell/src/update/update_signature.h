// The cryptography of the signed installer (format in update_statement.h):
// the update key that checks a statement's signature, and the installer's
// SHA-512 taken while its bytes stream past.
#pragma once

#include <openssl/types.h>

#include <memory>
#include <span>
#include <string_view>

#include <kavel/result.h>

#include "update/update_statement.h"

namespace kavel::shell {

struct OpenSslFree {
    void operator()(EVP_MD_CTX* ctx) const;
    void operator()(EVP_PKEY* key) const;
};

class UpdateKey {
public:
    // Refuses when the public key `hex` (64 hex digits) is empty, as in a
    // build without one, or malformed.
    static kavel::Result<UpdateKey> from_hex(std::string_view hex);

    // Whether `signature` is this key's signature of `statement`.
    kavel::Status verify(std::string_view statement,
                         std::span<const unsigned char, kUpdateSignatureSize> signature) const;

private:
    explicit UpdateKey(std::unique_ptr<EVP_PKEY, OpenSslFree> key) : key_(std::move(key)) {}
    std::unique_ptr<EVP_PKEY, OpenSslFree> key_;
};

class InstallerHash {
public:
    static kavel::Result<InstallerHash> start();

    // The installer's bytes, in order, in pieces of any size.
    void add(std::span<const unsigned char> bytes);
    // Once, after the last of them.
    kavel::Result<InstallerDigest> finish();

private:
    explicit InstallerHash(std::unique_ptr<EVP_MD_CTX, OpenSslFree> ctx) : ctx_(std::move(ctx)) {}
    std::unique_ptr<EVP_MD_CTX, OpenSslFree> ctx_;
    bool failed_ = false;
};

}  // namespace kavel::shell

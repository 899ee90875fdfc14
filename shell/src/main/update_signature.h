// The installer's authenticity, checked while its bytes stream past: see
// update_trailer.h for the signed file's format.
#pragma once

#include <openssl/types.h>

#include <memory>
#include <span>
#include <string_view>

#include <kavel/result.h>

#include "main/update_trailer.h"

namespace kavel::shell {

class InstallerVerifier {
public:
    // Refuses at once when the public key `trust_key_hex` (64 hex digits) is
    // empty, as in a build without one, or malformed, so that no file is read
    // for nothing.
    static kavel::Result<InstallerVerifier> for_key(std::string_view trust_key_hex);

    // The installer's bytes, in order, in pieces of any size.
    void add(std::span<const unsigned char> bytes);

    // Whether `signature` is the update key's signature of the bytes added;
    // once, after the last of them.
    kavel::Status verify(std::span<const unsigned char, kUpdateSignatureSize> signature);

private:
    struct Free {
        void operator()(EVP_MD_CTX* ctx) const;
        void operator()(EVP_PKEY* key) const;
    };
    InstallerVerifier(std::unique_ptr<EVP_PKEY, Free> key, std::unique_ptr<EVP_MD_CTX, Free> digest);

    std::unique_ptr<EVP_PKEY, Free> key_;
    std::unique_ptr<EVP_MD_CTX, Free> digest_;
    bool digest_failed_ = false;
};

}  // namespace kavel::shell

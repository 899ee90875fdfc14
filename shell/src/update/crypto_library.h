// libcrypto, loaded when an installer is first checked rather than with the
// program: only an install needs it, and linked in it cost every start its
// loading and relocation (some 6 M instructions, with a longer symbol look-up
// for every other library) and 0.6 MiB mapped, 0.4 MiB of it written. The
// functions' types are the header's own.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>

namespace kavel::shell {

struct CryptoLibrary {
    decltype(&::EVP_MD_CTX_new) md_ctx_new;
    decltype(&::EVP_MD_CTX_free) md_ctx_free;
    decltype(&::EVP_PKEY_new_raw_public_key) pkey_new_raw_public_key;
    decltype(&::EVP_PKEY_free) pkey_free;
    decltype(&::EVP_DigestVerifyInit) digest_verify_init;
    decltype(&::EVP_DigestVerify) digest_verify;
    decltype(&::EVP_DigestInit_ex) digest_init;
    decltype(&::EVP_DigestUpdate) digest_update;
    decltype(&::EVP_DigestFinal_ex) digest_final;
    decltype(&::EVP_sha512) sha512;
    decltype(&::ERR_clear_error) clear_error;
};

// Loaded once per process, on the first call, from any thread; null when
// libcrypto cannot be loaded or lacks a function.
const CryptoLibrary* crypto_library();

}  // namespace kavel::shell

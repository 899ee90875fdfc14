/*
 * Opens libcrypto at run time and fills one table of function pointers, which callers get from
 * crypto_library() and must test for null before use.
 */
#include "update/crypto_library.h"

#include <kavel/loaded_library.h>

namespace kavel::shell {
namespace {

// The ABI that <openssl/evp.h> describes: OpenSSL 3.
constexpr const char* kCryptoSoname = "libcrypto.so.3";

const CryptoLibrary* load() {
    void* library = open_library(kCryptoSoname);
    if (!library) return nullptr;
    // Static because the returned pointer is used long after this call ends.
    static CryptoLibrary crypto{};
    // The chain stops at the first function that is not found, leaving the table partly filled, so
    // its address is then withheld.
    bool complete = take_function(library, "EVP_MD_CTX_new", crypto.md_ctx_new) &&
                    take_function(library, "EVP_MD_CTX_free", crypto.md_ctx_free) &&
                    take_function(library, "EVP_PKEY_new_raw_public_key", crypto.pkey_new_raw_public_key) &&
                    take_function(library, "EVP_PKEY_free", crypto.pkey_free) &&
                    take_function(library, "EVP_DigestVerifyInit", crypto.digest_verify_init) &&
                    take_function(library, "EVP_DigestVerify", crypto.digest_verify) &&
                    take_function(library, "EVP_DigestInit_ex", crypto.digest_init) &&
                    take_function(library, "EVP_DigestUpdate", crypto.digest_update) &&
                    take_function(library, "EVP_DigestFinal_ex", crypto.digest_final) &&
                    take_function(library, "EVP_sha512", crypto.sha512) &&
                    take_function(library, "ERR_clear_error", crypto.clear_error);
    return complete ? &crypto : nullptr;
}

}  // namespace

const CryptoLibrary* crypto_library() {
    // A null result is kept as well: after a failed load, later calls in this process do not try
    // again.
    static const CryptoLibrary* const crypto = load();
    return crypto;
}

}  // namespace kavel::shell

/*
 * Splits a signed file held in memory into installer bytes and a trailing signature, and returns
 * the installer part only when OpenSSL accepts the signature under the given key. The key text is
 * decoded before the file is looked at. Each failure comes back as an error beginning "untrusted
 * installer".
 */
#include "update_signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <optional>

namespace kavel::shell {
namespace {

constexpr std::size_t kKeySize = 32;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Gives 0 to 15, or -1 for a character that is no hex digit, so callers test the sign before using
// it.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::array<unsigned char, kKeySize>> key_from_hex(std::string_view hex) {
    // The exact length keeps hex[2 * i + 1] in range below.
    if (hex.size() != kKeySize * 2) return std::nullopt;
    std::array<unsigned char, kKeySize> key{};
    for (std::size_t i = 0; i < kKeySize; ++i) {
        int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

}  // namespace

kavel::Result<std::string_view> verified_installer(std::string_view file, std::string_view trust_key_hex) {
    if (trust_key_hex.empty()) return kavel::fail("untrusted installer: no update key in this build");
    auto key = key_from_hex(trust_key_hex);
    if (!key) return kavel::fail("untrusted installer: bad update key");
    // A file of exactly the signature's size has no installer and is refused too; the subtraction
    // below therefore cannot wrap. With 1000 bytes, the installer is the first 936.
    if (file.size() <= kUpdateSignatureSize) return kavel::fail("untrusted installer: no signature");

    std::string_view installer = file.substr(0, file.size() - kUpdateSignatureSize);
    std::string_view signature = file.substr(installer.size());
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return kavel::fail("untrusted installer: bad update key");
    // Ed25519 signs the message itself, so there is no digest to name.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        ERR_clear_error();
        return kavel::fail("untrusted installer: bad update key");
    }
    int verdict = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                   signature.size(), reinterpret_cast<const unsigned char*>(installer.data()),
                                   installer.size());
    // A refusal leaves entries in this thread's OpenSSL error queue, which
    // other users of OpenSSL on the thread must not mistake for their own.
    ERR_clear_error();
    // OpenSSL reports a mismatch as 0 and other errors with other values, so only 1 counts as
    // success.
    if (verdict != 1) return kavel::fail("untrusted installer: bad signature");
    // A view into the caller's `file`, valid only as long as those bytes are.
    return installer;
}

}  // namespace kavel::shell

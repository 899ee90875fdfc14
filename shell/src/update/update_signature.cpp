#include "update/update_signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <optional>

namespace kavel::shell {
namespace {

constexpr std::size_t kKeySize = 32;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::array<unsigned char, kKeySize>> key_from_hex(std::string_view hex) {
    if (hex.size() != kKeySize * 2) return std::nullopt;
    std::array<unsigned char, kKeySize> key{};
    for (std::size_t i = 0; i < kKeySize; ++i) {
        int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

}  // namespace

void OpenSslFree::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
void OpenSslFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

kavel::Result<UpdateKey> UpdateKey::from_hex(std::string_view hex) {
    if (hex.empty()) return kavel::fail("untrusted installer: no update key in this build");
    auto raw = key_from_hex(hex);
    if (!raw) return kavel::fail("untrusted installer: bad update key");
    std::unique_ptr<EVP_PKEY, OpenSslFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
    if (!key) {
        ERR_clear_error();
        return kavel::fail("untrusted installer: bad update key");
    }
    return UpdateKey(std::move(key));
}

kavel::Status UpdateKey::verify(std::string_view statement,
                                std::span<const unsigned char, kUpdateSignatureSize> signature) const {
    std::unique_ptr<EVP_MD_CTX, OpenSslFree> ctx(EVP_MD_CTX_new());
    // Ed25519 signs the message itself, so there is no digest to name here.
    bool good = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) == 1 &&
                EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                                 reinterpret_cast<const unsigned char*>(statement.data()), statement.size()) == 1;
    // A refusal leaves entries in this thread's OpenSSL error queue, which
    // other users of OpenSSL on the thread must not mistake for their own.
    ERR_clear_error();
    if (!good) return kavel::fail("untrusted installer: bad signature");
    return {};
}

kavel::Result<InstallerHash> InstallerHash::start() {
    std::unique_ptr<EVP_MD_CTX, OpenSslFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha512(), nullptr) != 1) {
        ERR_clear_error();
        return kavel::fail("untrusted installer: cannot compute its digest");
    }
    return InstallerHash(std::move(ctx));
}

void InstallerHash::add(std::span<const unsigned char> bytes) {
    if (EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) != 1) failed_ = true;
}

kavel::Result<InstallerDigest> InstallerHash::finish() {
    InstallerDigest digest{};
    unsigned int size = 0;
    if (failed_ || EVP_DigestFinal_ex(ctx_.get(), digest.data(), &size) != 1 || size != digest.size()) {
        ERR_clear_error();
        return kavel::fail("untrusted installer: cannot compute its digest");
    }
    return digest;
}

}  // namespace kavel::shell

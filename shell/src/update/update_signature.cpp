#include "update/update_signature.h"

#include <array>
#include <optional>

#include "update/crypto_library.h"

namespace kavel::shell {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr const char* kNoCryptography = "untrusted installer: the cryptography library cannot be loaded";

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

// Only what the library made is freed, so it is loaded when these run.
void OpenSslFree::operator()(EVP_MD_CTX* ctx) const { crypto_library()->md_ctx_free(ctx); }
void OpenSslFree::operator()(EVP_PKEY* key) const { crypto_library()->pkey_free(key); }

kavel::Result<UpdateKey> UpdateKey::from_hex(std::string_view hex) {
    if (hex.empty()) return kavel::fail("untrusted installer: no update key in this build");
    auto raw = key_from_hex(hex);
    if (!raw) return kavel::fail("untrusted installer: bad update key");
    const CryptoLibrary* crypto = crypto_library();
    if (!crypto) return kavel::fail(kNoCryptography);
    std::unique_ptr<EVP_PKEY, OpenSslFree> key(
        crypto->pkey_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
    if (!key) {
        crypto->clear_error();
        return kavel::fail("untrusted installer: bad update key");
    }
    return UpdateKey(std::move(key));
}

kavel::Status UpdateKey::verify(std::string_view statement,
                                std::span<const unsigned char, kUpdateSignatureSize> signature) const {
    // A key exists, so the library is loaded.
    const CryptoLibrary& crypto = *crypto_library();
    std::unique_ptr<EVP_MD_CTX, OpenSslFree> ctx(crypto.md_ctx_new());
    // Ed25519 signs the message itself, so there is no digest to name here.
    bool good = ctx && crypto.digest_verify_init(ctx.get(), nullptr, nullptr, nullptr, key_.get()) == 1 &&
                crypto.digest_verify(ctx.get(), signature.data(), signature.size(),
                                     reinterpret_cast<const unsigned char*>(statement.data()), statement.size()) == 1;
    // A refusal leaves entries in this thread's OpenSSL error queue, which
    // other users of OpenSSL on the thread must not mistake for their own.
    crypto.clear_error();
    if (!good) return kavel::fail("untrusted installer: bad signature");
    return {};
}

kavel::Result<InstallerHash> InstallerHash::start() {
    const CryptoLibrary* crypto = crypto_library();
    if (!crypto) return kavel::fail(kNoCryptography);
    std::unique_ptr<EVP_MD_CTX, OpenSslFree> ctx(crypto->md_ctx_new());
    if (!ctx || crypto->digest_init(ctx.get(), crypto->sha512(), nullptr) != 1) {
        crypto->clear_error();
        return kavel::fail("untrusted installer: cannot compute its digest");
    }
    return InstallerHash(std::move(ctx));
}

void InstallerHash::add(std::span<const unsigned char> bytes) {
    if (crypto_library()->digest_update(ctx_.get(), bytes.data(), bytes.size()) != 1) failed_ = true;
}

kavel::Result<InstallerDigest> InstallerHash::finish() {
    const CryptoLibrary& crypto = *crypto_library();
    InstallerDigest digest{};
    unsigned int size = 0;
    if (failed_ || crypto.digest_final(ctx_.get(), digest.data(), &size) != 1 || size != digest.size()) {
        crypto.clear_error();
        return kavel::fail("untrusted installer: cannot compute its digest");
    }
    return digest;
}

}  // namespace kavel::shell

#include "installer_signing.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <context/identity.h>
#include <context/semantic_version.h>
#include <kavel/fd_io.h>
#include <kavel/os_error.h>
#include <kavel/unique_fd.h>

#include "update/update_check.h"
#include "update/update_installer.h"
#include "update/update_signature.h"

namespace kavel::update_signing {
namespace {

using shell::OpenSslFree;
using Key = std::unique_ptr<EVP_PKEY, OpenSslFree>;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

constexpr const char* kNotAnInstallerName = "not an installer's name (it ends in .exe, .msi, .appimage or .deb)";

kavel::Err<std::string> failure(const std::filesystem::path& path, const std::string& what) {
    return kavel::fail(path.string() + ": " + what);
}

kavel::Err<std::string> os_failure(const std::filesystem::path& path) { return failure(path, os_error_text(errno)); }

// OpenSSL's reason for what just failed, its queue emptied.
std::string openssl_reason() {
    unsigned long code = ERR_get_error();
    std::string reason = code ? ERR_reason_error_string(code) ? ERR_reason_error_string(code) : "unknown" : "unknown";
    ERR_clear_error();
    return reason;
}

kavel::Result<Key> read_private_key(const std::filesystem::path& private_pem) {
    std::unique_ptr<BIO, BioFree> pem(BIO_new_file(private_pem.c_str(), "r"));
    if (!pem) return failure(private_pem, openssl_reason());
    // An encrypted key asks for its passphrase on the terminal.
    Key key(PEM_read_bio_PrivateKey(pem.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        ERR_clear_error();
        return failure(private_pem, "not an Ed25519 private key, or not its passphrase");
    }
    return key;
}

kavel::Result<std::string> read_text(const std::filesystem::path& path) {
    kavel::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return os_failure(path);
    auto text = kavel::read_all(file.get());
    if (!text) return failure(path, text.error());
    return std::move(text).value();
}

kavel::Status write_file(int fd, const std::filesystem::path& path, std::string_view bytes) {
    auto written = kavel::write_all(fd, std::as_bytes(std::span(bytes)));
    if (!written) return failure(path, written.error());
    return {};
}

// Reads `source` to its end once: its SHA-512 and size, each piece also
// written to `copy` unless that is -1.
kavel::Result<std::pair<shell::InstallerDigest, std::uint64_t>> hash_file(int source, const std::filesystem::path& in,
                                                                          int copy, const std::filesystem::path& out) {
    KAVEL_TRY(auto hash, shell::InstallerHash::start());
    std::vector<unsigned char> buffer(std::size_t{256} * 1024);
    std::uint64_t size = 0;
    for (;;) {
        auto read = kavel::read_full(source, std::as_writable_bytes(std::span(buffer)));
        if (!read) return failure(in, read.error());
        std::span<const unsigned char> piece(buffer.data(), *read);
        hash.add(piece);
        if (copy >= 0)
            KAVEL_RETURN_IF_ERROR(write_file(copy, out, {reinterpret_cast<const char*>(piece.data()), piece.size()}));
        size += piece.size();
        if (*read < buffer.size()) break;
    }
    KAVEL_TRY(auto digest, hash.finish());
    return std::pair{digest, size};
}

// What follows an installer, signed with `key`, read from `private_pem`.
kavel::Result<std::string> tail_signed_with(const Key& key, const std::filesystem::path& private_pem,
                                            std::string_view statement) {
    std::array<unsigned char, shell::kUpdateSignatureSize> signature{};
    std::size_t size = signature.size();
    std::unique_ptr<EVP_MD_CTX, OpenSslFree> signing(EVP_MD_CTX_new());
    if (!signing || EVP_DigestSignInit(signing.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(signing.get(), signature.data(), &size, reinterpret_cast<const unsigned char*>(statement.data()),
                       statement.size()) != 1 ||
        size != signature.size())
        return failure(private_pem, "cannot sign: " + openssl_reason());
    std::string tail(statement);
    auto length = shell::statement_length_field(statement.size());
    tail.append(reinterpret_cast<const char*>(length.data()), length.size());
    tail.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    return tail;
}

}  // namespace

kavel::Result<std::string> make_key(const std::filesystem::path& private_pem, const std::filesystem::path& public_hex) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    std::array<unsigned char, 32> raw{};
    std::size_t raw_size = raw.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &raw_size) != 1 || raw_size != raw.size())
        return kavel::fail("cannot make an Ed25519 key: " + openssl_reason());
    std::unique_ptr<BIO, BioFree> pem(BIO_new(BIO_s_mem()));
    if (!pem || PEM_write_bio_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return kavel::fail("cannot write the private key: " + openssl_reason());
    char* pem_data = nullptr;
    long pem_size = BIO_get_mem_data(pem.get(), &pem_data);

    // Never over an existing key: losing a release key cannot be undone.
    kavel::UniqueFd private_file(
        ::open(private_pem.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!private_file) return os_failure(private_pem);
    kavel::UniqueFd public_file(::open(public_hex.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!public_file) {
        auto failed = os_failure(public_hex);
        (void)::unlink(private_pem.c_str());
        return failed;
    }
    // Exactly 0600, whatever the file-creation mask.
    if (::fchmod(private_file.get(), 0600) != 0) return os_failure(private_pem);
    KAVEL_RETURN_IF_ERROR(write_file(private_file.get(), private_pem, {pem_data, static_cast<std::size_t>(pem_size)}));
    std::string public_text = shell::lower_hex(raw);
    KAVEL_RETURN_IF_ERROR(write_file(public_file.get(), public_hex, public_text + "\n"));
    if (::close(private_file.release()) != 0) return os_failure(private_pem);
    if (::close(public_file.release()) != 0) return os_failure(public_hex);
    return public_text;
}

kavel::Result<std::string> signed_tail(const std::filesystem::path& private_pem, std::string_view statement) {
    KAVEL_TRY(auto key, read_private_key(private_pem));
    return tail_signed_with(key, private_pem, statement);
}

kavel::Result<shell::InstallerStatement> sign_installer(const std::filesystem::path& private_pem,
                                                        const std::filesystem::path& in,
                                                        const std::filesystem::path& out, std::string_view version) {
    std::string_view kind = shell::installer_kind_name(out.filename().string());
    if (kind.empty()) return failure(out, kNotAnInstallerName);
    if (version.empty()) version = context::kAppIdentity.version;
    if (auto parsed = context::parse_semantic_version(version); !parsed) return kavel::fail(parsed.error());
    // Read once, before anything is written: an encrypted key asks for its
    // passphrase here.
    KAVEL_TRY(auto key, read_private_key(private_pem));

    std::error_code error;
    bool in_place = std::filesystem::equivalent(in, out, error);
    kavel::UniqueFd source(::open(in.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) return os_failure(in);
    kavel::UniqueFd target(::open(out.c_str(), O_WRONLY | O_CLOEXEC | (in_place ? O_APPEND : O_CREAT | O_TRUNC), 0666));
    if (!target) return os_failure(out);
    KAVEL_TRY(auto hashed, hash_file(source.get(), in, in_place ? -1 : target.get(), out));

    shell::InstallerStatement statement{.product = std::string(context::kAppIdentity.identifier),
                                        .kind = std::string(kind),
                                        .version = std::string(version),
                                        .size = hashed.second,
                                        .sha512 = hashed.first};
    KAVEL_TRY(auto tail, tail_signed_with(key, private_pem, shell::format_statement(statement)));
    KAVEL_RETURN_IF_ERROR(write_file(target.get(), out, tail));
    if (::close(target.release()) != 0) return os_failure(out);
    return statement;
}

kavel::Result<shell::InstallerStatement> verify_installer(const std::filesystem::path& public_hex,
                                                          const std::filesystem::path& file) {
    KAVEL_TRY(auto key_text, read_text(public_hex));
    std::string_view key = key_text;
    while (!key.empty() && (key.back() == '\n' || key.back() == ' ' || key.back() == '\r')) key.remove_suffix(1);
    std::string name = file.filename().string();
    if (!shell::is_supported_installer(name)) return failure(file, kNotAnInstallerName);

    kavel::UniqueFd signed_file(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!signed_file) return os_failure(file);
    struct stat info {};
    if (::fstat(signed_file.get(), &info) != 0) return os_failure(file);
    KAVEL_TRY(auto installer, shell::SignedInstaller::read(signed_file.get(), static_cast<std::uint64_t>(info.st_size),
                                                           shell::this_build_terms(name), key));
    KAVEL_RETURN_IF_ERROR(installer.read_installer({}));
    return installer.statement();
}

}  // namespace kavel::update_signing

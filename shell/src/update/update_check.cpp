/*
 * Checks a file laid out as installer bytes, a statement, then a fixed-size tail with the
 * statement's length and signature. SignedInstaller::read works from the end: tail, statement,
 * signature, then the signed fields against the caller's terms. The object it returns can then run
 * read_installer, which hashes the installer from offset 0 and compares digests. Reads are
 * positional and leave the descriptor's own offset alone; the descriptor is borrowed and must stay
 * open while the object is in use.
 */
#include "update/update_check.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include <context/identity.h>
#include <context/semantic_version.h>
#include <kavel/os_error.h>

#include "update/update_installer.h"
#include "update/update_signature.h"

namespace kavel::shell {
namespace {

constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
constexpr const char* kNoSignature = "untrusted installer: no signature";

// Fills `buffer` from `offset` on, or fails: with "incomplete download" when
// the file ends first.
kavel::Status read_exactly_at(int fd, std::uint64_t offset, std::span<unsigned char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread may return fewer bytes than asked for, so each round continues after those already
        // read.
        ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kavel::fail(os_error_text(errno));
        if (n == 0) return kavel::fail(kIncompleteDownload);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Called after the signature has been verified, so the values quoted in these messages are ones
// the key signed.
kavel::Status check_terms(const InstallerStatement& statement, const InstallerTerms& terms,
                          std::uint64_t installer_size) {
    if (statement.product != terms.product)
        return kavel::fail("untrusted installer: signed for " + statement.product + ", not " +
                           std::string(terms.product));
    if (statement.kind != terms.kind)
        return kavel::fail("untrusted installer: signed as ." + statement.kind + ", not ." + std::string(terms.kind));
    KAVEL_TRY(auto running, context::parse_semantic_version(terms.running_version));
    KAVEL_TRY(auto offered, context::parse_semantic_version(statement.version));
    // Equal precedence passes: a running 1.4.0 accepts 1.4.0 and 1.5.0 but refuses 1.3.9.
    if (context::precedence(offered, running) < 0)
        return kavel::fail("untrusted installer: version " + statement.version + " is older than the running " +
                           std::string(terms.running_version));
    // read_installer takes its loop bound from this field, so the match keeps it from running on
    // into the statement or stopping short of it.
    if (statement.size != installer_size) return kavel::fail("untrusted installer: size does not match its statement");
    return {};
}

}  // namespace

InstallerTerms this_build_terms(std::string_view name) {
    return {.product = context::kAppIdentity.identifier,
            .kind = installer_kind_name(name),
            .running_version = context::kAppIdentity.version};
}

kavel::Result<SignedInstaller> SignedInstaller::read(int fd, std::uint64_t size, const InstallerTerms& terms,
                                                     std::string_view trust_key_hex) {
    KAVEL_TRY(auto key, UpdateKey::from_hex(trust_key_hex));
    // Sizes are unsigned: without this test the subtraction below would wrap to a huge offset for
    // a file shorter than the tail.
    if (size <= kSignedTailSize) return kavel::fail(kNoSignature);
    std::array<unsigned char, kSignedTailSize> tail{};
    KAVEL_RETURN_IF_ERROR(read_exactly_at(fd, size - kSignedTailSize, tail));
    std::size_t length = read_statement_length(std::span(tail).first<kStatementLengthSize>());
    // A file without a statement (an installer that was never signed, one of
    // another format) ends in bytes that are no length or no statement.
    if (length < kStatementLabel.size() || length > kMaxStatementSize || length > size - kSignedTailSize)
        return kavel::fail(kNoSignature);
    // Cannot wrap, since the length was just held to the bytes ahead of the tail.
    std::uint64_t installer_size = size - kSignedTailSize - length;
    std::string statement(length, '\0');
    KAVEL_RETURN_IF_ERROR(
        read_exactly_at(fd, installer_size, {reinterpret_cast<unsigned char*>(statement.data()), statement.size()}));
    // Tested before the signature, so that an unsigned file is reported as having none rather than
    // a wrong one.
    if (!statement.starts_with(kStatementLabel)) return kavel::fail(kNoSignature);

    // The signature covers the statement's raw bytes. Verifying before parsing means the parser is
    // given only text the key signed.
    KAVEL_RETURN_IF_ERROR(key.verify(statement, std::span(tail).last<kUpdateSignatureSize>()));
    KAVEL_TRY(auto fields, parse_statement(statement));
    KAVEL_RETURN_IF_ERROR(check_terms(fields, terms, installer_size));
    return SignedInstaller(fd, std::move(fields));
}

kavel::Status SignedInstaller::read_installer(const InstallerSink& sink) const {
    KAVEL_TRY(auto hash, InstallerHash::start());
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(statement_.size, kBufferSize)));
    for (std::uint64_t at = 0; at < statement_.size;) {
        // An installer of 600 KiB is read in pieces of 256, 256 and 88 KiB.
        std::span<unsigned char> piece(
            buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(statement_.size - at, kBufferSize)));
        KAVEL_RETURN_IF_ERROR(read_exactly_at(fd_, at, piece));
        hash.add(piece);
        // The sink receives bytes before the digest is known, so what it has stored counts only
        // once this method returns success.
        if (sink) KAVEL_RETURN_IF_ERROR(sink(piece));
        at += piece.size();
    }
    KAVEL_TRY(auto digest, hash.finish());
    if (digest != statement_.sha512) return kavel::fail("untrusted installer: digest does not match its statement");
    return {};
}

}  // namespace kavel::shell

/*
 * Feeds a signed file to InstallerVerifier in pieces, with the signature last, and checks that the
 * piece size makes no difference. Malformed keys must be refused when the verifier is made,
 * whereas a well-formed but wrong key is noticed at the final check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "installer_signing.h"
#include "main/update_signature.h"
#include "temp_dir.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The installer followed by its signature, as the signing tool writes it.
std::string signed_file(const std::string& installer) {
    // Both files vanish when this goes out of scope; the return value is read before that.
    TempDir tmp;
    std::ofstream(tmp / "installer", std::ios::binary) << installer;
    auto signed_it = update_key::sign_installer(update_key::kPrivateKey, tmp / "installer", tmp / "signed");
    EXPECT_TRUE(signed_it) << signed_it.error();
    return read_file(tmp / "signed");
}

// The span borrows the text, which must outlive it.
std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

kavel::Status verify(std::string_view file, std::string_view key, std::size_t piece) {
    KAVEL_TRY(auto verifier, InstallerVerifier::for_key(key));
    // `file` must be at least as long as a signature, since the subtraction is unsigned and would
    // wrap.
    std::string_view installer = file.substr(0, file.size() - kUpdateSignatureSize);
    // substr shortens the last piece: 300025 bytes in pieces of 65536 make four full ones and one
    // of 37881. `piece` must not be 0, or the loop would never advance.
    for (std::size_t at = 0; at < installer.size(); at += piece) verifier.add(bytes_of(installer.substr(at, piece)));
    return verifier.verify(bytes_of(file.substr(installer.size())).first<kUpdateSignatureSize>());
}

TEST(UpdateSignature, VerifiesInPiecesOfAnySize) {
    std::string installer = "#!/bin/sh\necho installed\n" + std::string(300000, 'x');
    std::string file = signed_file(installer);
    ASSERT_EQ(file.size(), installer.size() + kUpdateSignatureSize);
    EXPECT_EQ(file.substr(0, installer.size()), installer);
    // From one byte at a time to everything at once; 7 does not divide 300025, so its last piece
    // has 5 bytes.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, installer.size()}) {
        auto verified = verify(file, update_key::public_key_hex(), piece);
        EXPECT_TRUE(verified) << piece << ": " << verified.error();
    }
}

TEST(UpdateSignature, NoOrBadKeyRefusesAtOnce) {
    for (auto [key, error] : std::vector<std::pair<std::string, std::string>>{
             {"", "untrusted installer: no update key in this build"},
             {"abc", "untrusted installer: bad update key"},
             {std::string(64, 'g'), "untrusted installer: bad update key"},
         }) {
        auto verifier = InstallerVerifier::for_key(key);
        ASSERT_FALSE(verifier) << key;
        EXPECT_EQ(verifier.error(), error);
    }
    // Signed with the test key, checked against another.
    std::string other = update_key::public_key_hex();
    // Swapping in another hex digit keeps the key well formed, so the refusal is about the
    // signature and not about the key.
    other[0] = other[0] == '0' ? '1' : '0';
    EXPECT_EQ(verify(signed_file("payload"), other, 64).error(), "untrusted installer: bad signature");
}

}  // namespace
}  // namespace kavel::shell

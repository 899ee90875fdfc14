#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "main/update_signature.h"

namespace kavel::shell {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The installer followed by its signature, made with the test key.
std::string signed_file(const std::string& installer) {
    std::unique_ptr<FILE, int (*)(FILE*)> pem(std::fopen(KAVEL_UPDATE_KEY_DIR "/private.pem", "r"), std::fclose);
    EXPECT_TRUE(pem);
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PrivateKey(pem.get(), nullptr, nullptr, nullptr),
                                                       EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EXPECT_EQ(EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()), 1);
    unsigned char signature[64];
    size_t size = sizeof signature;
    EXPECT_EQ(EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char*>(installer.data()),
                             installer.size()),
              1);
    return installer + std::string(reinterpret_cast<char*>(signature), size);
}

class UpdateSignature : public ::testing::Test {
protected:
    std::string key = read_text(KAVEL_UPDATE_KEY_DIR "/public.hex");
};

TEST_F(UpdateSignature, AGoodSignatureGivesTheInstallerWithoutIt) {
    std::string installer = "#!/bin/sh\necho installed\n";
    std::string file = signed_file(installer);
    auto verified = verified_installer(file, key);
    ASSERT_TRUE(verified) << verified.error();
    EXPECT_EQ(*verified, installer);
}

TEST_F(UpdateSignature, AnyChangedByteIsRefused) {
    std::string file = signed_file("#!/bin/sh\necho installed\n");
    for (std::size_t at : {std::size_t{0}, std::size_t{10}, file.size() - 64, file.size() - 1}) {
        std::string changed = file;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        auto verified = verified_installer(changed, key);
        ASSERT_FALSE(verified) << at;
        EXPECT_EQ(verified.error(), "untrusted installer: bad signature");
    }
    // One byte more in front of the same signature.
    EXPECT_FALSE(verified_installer("x" + file, key));
}

TEST_F(UpdateSignature, NoKeyOrNoSignatureRefusesEveryFile) {
    std::string file = signed_file("payload");
    EXPECT_EQ(verified_installer(file, "").error(), "untrusted installer: no update key in this build");
    EXPECT_EQ(verified_installer(file, "abc").error(), "untrusted installer: bad update key");
    EXPECT_EQ(verified_installer(file, std::string(64, 'g')).error(), "untrusted installer: bad update key");
    EXPECT_EQ(verified_installer(file.substr(7), key).error(), "untrusted installer: no signature");
    // Signed with the right key, checked against another.
    std::string other = key;
    other[0] = other[0] == '0' ? '1' : '0';
    EXPECT_FALSE(verified_installer(file, other));
}

}  // namespace
}  // namespace kavel::shell

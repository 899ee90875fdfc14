/*
 * Signs one installer with the test key, puts the signed file or a damaged variant of it into an
 * update folder, and asks copy_verified_installer for a copy. The fixture does the signing once
 * per test and leaves the result in `file`, so the tests differ just in the bytes, size, kind and
 * key they pass on. An accepted file is checked for its place, contents without the signature, and
 * permission bits. A refused one is checked for its exact error and for a folder that holds
 * nothing new.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "installer_signing.h"
#include "main/update_copy.h"
#include "temp_dir.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    // A file that cannot be opened reads as an empty string, so a missing copy shows up as a
    // content mismatch, not as an error here.
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // the next call reads them. Truncating matters because the refusal cases rewrite one name with
    // contents of different lengths.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

class UpdateCopy : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = UpdateFolder::create(tmp / "kavel-update");
        ASSERT_TRUE(made) << made.error();
        // A fatal assertion in SetUp keeps the test body from running, so the tests may
        // dereference `folder` without checking it.
        folder.emplace(std::move(*made));
        write_file(tmp / "installer", installer);
        auto signed_it = update_key::sign_installer(update_key::kPrivateKey, tmp / "installer", tmp / "signed");
        ASSERT_TRUE(signed_it) << signed_it.error();
        file = read_file(tmp / "signed");
    }

    // Declared before `folder` so that it is destroyed after it: the directory still exists while
    // the UpdateFolder is torn down.
    TempDir tmp;
    std::optional<UpdateFolder> folder;
    // Longer than the copy's buffer, so that it takes several reads.
    std::string installer = "#!/bin/sh\necho installed\n" + std::string(600000, '#') + "\n";
    // The installer followed directly by its signature.
    std::string file;
};

TEST_F(UpdateCopy, WhatStartsIsAPrivateCopyOfExactlyTheVerifiedBytes) {
    for (auto [name, kind, executable] : std::vector<std::tuple<std::string, InstallerKind, bool>>{
             {"App.AppImage", InstallerKind::AppImage, true},
             {"kavel.deb", InstallerKind::Other, false},
             {"setup.EXE", InstallerKind::Windows, false},
         }) {
        write_file(folder->path() / name, file);
        auto copy = copy_verified_installer(*folder, name, file.size(), kind, update_key::public_key_hex());
        ASSERT_TRUE(copy) << name << ": " << copy.error();
        EXPECT_EQ(copy->filename(), name);
        // The copy lies two levels down, as <folder>/verified-.../<name>, so its grandparent is
        // the update folder.
        EXPECT_EQ(copy->parent_path().parent_path(), folder->path());
        EXPECT_TRUE(copy->parent_path().filename().string().starts_with("verified-")) << *copy;
        EXPECT_EQ(read_file(*copy), installer) << name;
        struct stat info {};
        ASSERT_EQ(::stat(copy->parent_path().c_str(), &info), 0);
        // The mask 07777 also covers the set-id and sticky bits, so those must be clear as well.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        ASSERT_EQ(::stat(copy->c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 022, 0u) << name;
        EXPECT_EQ((info.st_mode & 0111) == 0111, executable) << name;
    }
}

TEST_F(UpdateCopy, AnythingButTheSignedFileIsRefusedAndLeavesNoCopy) {
    // Inverts the lowest bit of one byte and keeps the length, for example '#' (0x23) becomes '"'
    // (0x22). Any refusal then comes from the contents, not from the size.
    auto flipped = [this](std::size_t at) {
        std::string changed = file;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        return changed;
    };
    // Offset of the first signature byte: 25 bytes of script, 600000 of filler and a newline give
    // 600026. The byte before it is the installer's last.
    const std::size_t signature_at = installer.size();
    struct Case {
        std::string what, bytes;
        std::uint64_t size;
        std::string key, error;
    };
    const std::string bad = "untrusted installer: bad signature";
    for (const Case& c : std::vector<Case>{
             {"first byte", flipped(0), file.size(), update_key::public_key_hex(), bad},
             {"middle byte", flipped(300000), file.size(), update_key::public_key_hex(), bad},
             {"last installer byte", flipped(signature_at - 1), file.size(), update_key::public_key_hex(), bad},
             {"first signature byte", flipped(signature_at), file.size(), update_key::public_key_hex(), bad},
             {"last signature byte", flipped(file.size() - 1), file.size(), update_key::public_key_hex(), bad},
             {"a byte more", file + "x", file.size() + 1, update_key::public_key_hex(), bad},
             {"a byte less", file.substr(1), file.size() - 1, update_key::public_key_hex(), bad},
             {"shorter than received", file, file.size() + 1, update_key::public_key_hex(), "incomplete download"},
             {"no room for a signature", file.substr(0, 64), 64, update_key::public_key_hex(),
              "untrusted installer: no signature"},
             {"no key in the build", file, file.size(), "", "untrusted installer: no update key in this build"},
         }) {
        // Each case overwrites the same name, so a folder left behind by an earlier case would
        // still show in the listing below.
        write_file(folder->path() / "kavel.deb", c.bytes);
        auto copy = copy_verified_installer(*folder, "kavel.deb", c.size, InstallerKind::Other, c.key);
        ASSERT_FALSE(copy) << c.what;
        EXPECT_EQ(copy.error(), c.error) << c.what;
        // The listing includes subfolders, so the "verified-" folder has to be gone too, not just
        // the copy inside it.
        EXPECT_EQ(names_in(folder->path()), std::vector<std::string>{"kavel.deb"}) << c.what;
    }
}

}  // namespace
}  // namespace kavel::shell

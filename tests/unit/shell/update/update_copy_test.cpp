/*
 * Runs copy_verified_installer on signed files placed in an update folder and looks at what is
 * left on disk. The fixture makes the folder and an unsigned installer; signed_as turns that into
 * a signed file, which a test then writes into the folder under the name it asks for. One test
 * checks the content, place and modes of an accepted copy, the other that a refusal leaves nothing
 * beside the received file.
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
#include "scoped_umask.h"
#include "temp_dir.h"
#include "test_update_key.h"
#include "update/update_copy.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;
using test::ScopedUmask;

// A file that can't be opened reads as no bytes, so a missing copy shows up as a content mismatch.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Directory order is unspecified, hence the sort. Subfolders are listed too, so a private folder
// left behind would show.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class UpdateCopy : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so the tests may dereference
    // `folder` unchecked.
    void SetUp() override {
        auto made = UpdateFolder::create(tmp / "kavel-update");
        ASSERT_TRUE(made) << made.error();
        folder.emplace(std::move(*made));
        write_file(tmp / "installer", installer);
    }

    // The installer signed as the release tool signs it under `name`.
    std::string signed_as(const std::string& name, const std::string& version = {}) {
        auto signed_it =
            update_signing::sign_installer(update_key::kPrivateKey, tmp / "installer", tmp / name, version);
        EXPECT_TRUE(signed_it) << signed_it.error();
        return read_file(tmp / name);
    }

    // Declared before `folder` and so destroyed after it: the directory outlives the object that
    // refers to it.
    TempDir tmp;
    std::optional<UpdateFolder> folder;
    // Longer than the check's buffer, so that it takes several reads.
    std::string installer = "#!/bin/sh\necho installed\n" + std::string(600000, '#') + "\n";
};

TEST_F(UpdateCopy, WhatStartsIsAPrivateCopyOfExactlyTheVerifiedBytes) {
    // What runs as the program is executable whatever the file-creation mask.
    ScopedUmask strict(077);
    // Under mask 077 a file created with 0755 ends up as 0700, so the expected 0755 can't come
    // from the creation mode alone.
    for (auto [name, executable] : std::vector<std::tuple<std::string, bool>>{
             {"App.AppImage", true},
             {"setup.EXE", true},
             {"setup.msi", true},
             {"kavel.deb", false},
         }) {
        std::string file = signed_as(name);
        write_file(folder->path() / name, file);
        auto copy = copy_verified_installer(*folder, name, file.size(), update_key::public_key_hex());
        ASSERT_TRUE(copy) << name << ": " << copy.error();
        EXPECT_EQ(copy->filename(), name);
        EXPECT_EQ(copy->parent_path().parent_path(), folder->path());
        EXPECT_TRUE(copy->parent_path().filename().string().starts_with("verified-")) << *copy;
        EXPECT_EQ(read_file(*copy), installer) << name;
        struct stat info {};
        ASSERT_EQ(::stat(copy->parent_path().c_str(), &info), 0);
        // 07777 drops the file type and keeps the permission, set-id and sticky bits. With the
        // parent at 0700, a copy at 0755 is still out of reach for other ordinary accounts.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        ASSERT_EQ(::stat(copy->c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, executable ? 0755u : 0600u) << name;
    }
}

TEST_F(UpdateCopy, ARefusedFileLeavesNoCopy) {
    std::string file = signed_as("kavel.deb");
    std::string changed = file;
    // The installer is 600026 bytes long, so this byte lies in its run of '#', before the
    // statement. The signature still fits and only the digest can tell.
    changed[300000] = static_cast<char>(changed[300000] ^ 1);
    struct Case {
        std::string what, bytes;
        std::uint64_t size;
        std::string key, error;
    };
    const std::string key = update_key::public_key_hex();
    for (const Case& c : std::vector<Case>{
             // Found once the copy is written, and found before it is begun.
             {"a changed byte", changed, file.size(), key, "untrusted installer: digest does not match its statement"},
             {"a lower version", signed_as("kavel.deb", "0.1.0"), file.size(), key,
              "untrusted installer: version 0.1.0 is older than the running 1.0.0"},
             {"shorter than received", file, file.size() + 1, key, "incomplete download"},
             {"no key in the build", file, file.size(), "", "untrusted installer: no update key in this build"},
         }) {
        // Each case overwrites the same name, so the folder should hold exactly this one entry
        // after every refusal.
        write_file(folder->path() / "kavel.deb", c.bytes);
        auto copy = copy_verified_installer(*folder, "kavel.deb", c.size, c.key);
        ASSERT_FALSE(copy) << c.what;
        EXPECT_EQ(copy.error(), c.error) << c.what;
        // For the changed byte this means that the copy already written and its private folder are
        // both gone again.
        EXPECT_EQ(names_in(folder->path()), std::vector<std::string>{"kavel.deb"}) << c.what;
    }
}

}  // namespace
}  // namespace kavel::shell

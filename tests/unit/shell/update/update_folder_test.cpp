/*
 * Checks which existing paths UpdateFolder accepts as the update folder, what it does to their
 * modes, and what the private folders made inside look like. Each table row prepares a path in a
 * fresh temporary directory, then UpdateFolder::create is called on it and either the resulting
 * mode or the exact refusal is compared. The mask is zero during that test, so a restrictive mode
 * has to come from the code under test. Rows that give a path to another account run only as root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scoped_umask.h"
#include "temp_dir.h"
#include "update/update_folder.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;
using test::ScopedUmask;

// Used as both user and group id of the foreign owner. It only has to differ from root, since the
// rows that use it run as root.
constexpr uid_t kNobody = 65534;

// lstat doesn't follow a link, so for a link this is the link's own mode and not its target's.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// mkdir's mode is filtered by the file-creation mask, chmod's is not, so the folder gets exactly
// `mode`, such as 0775 or 01777. A failed ASSERT leaves only this helper, not the calling test.
void make_folder(const std::string& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST(UpdateFolder, OnlyAFolderOfThisUserAloneIsUsed) {
    struct Case {
        std::string what;
        // Puts something at `folder` before create is called; `tmp` gives room for a link's
        // target.
        std::function<void(const TempDir& tmp, const std::string& folder)> make;
        std::string refusal;  // after "kavel_update: update folder <path>"; "" when the folder is used
        bool needs_root = false;
        mode_t mode_after = 0;  // of a folder that was there and is used; 0: as it was
    };
    // Where a folder is tightened, just the write bits of group and others go: 0775 becomes 0755,
    // and 01777 becomes 01755 with the sticky bit kept.
    const std::vector<Case> cases{
        {"missing", [](auto&, auto&) {}, ""},
        {"own, 0700", [](auto&, auto& folder) { make_folder(folder, 0700); }, ""},
        {"own, 0755", [](auto&, auto& folder) { make_folder(folder, 0755); }, ""},
        // Made by a shell under another file-creation mask: closed to others, then used.
        {"own, group-writable", [](auto&, auto& folder) { make_folder(folder, 0775); }, "", false, 0755},
        {"own, sticky and world-writable", [](auto&, auto& folder) { make_folder(folder, 01777); }, "", false, 01755},
        {"another account's",
         [](auto&, auto& folder) {
             make_folder(folder, 0755);
             ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
         },
         " not owned by you", true},
        {"another account's, writable by all",
         [](auto&, auto& folder) {
             make_folder(folder, 0777);
             ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
         },
         " not owned by you", true, 0777},
        {"another account's link to an own folder",
         [](auto& tmp, auto& folder) {
             make_folder(tmp / "own", 0700);
             ASSERT_EQ(::symlink((tmp / "own").c_str(), folder.c_str()), 0);
             // lchown changes the link itself and leaves its target with this user. The expected
             // refusal names the owner, while an own link is refused as no folder, so ownership is
             // judged first and on the link.
             ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
         },
         " not owned by you", true},
        {"an own link to an own folder",
         [](auto& tmp, auto& folder) {
             make_folder(tmp / "own", 0700);
             ASSERT_EQ(::symlink((tmp / "own").c_str(), folder.c_str()), 0);
         },
         " is not a folder"},
        {"an own link to an own folder writable by others",
         [](auto& tmp, auto& folder) {
             make_folder(tmp / "own", 0777);
             ASSERT_EQ(::symlink((tmp / "own").c_str(), folder.c_str()), 0);
         },
         " is not a folder"},
        {"an own file", [](auto&, auto& folder) { std::ofstream(folder) << "x"; }, " is not a folder"},
    };
    // What is made is 0700 whatever the file-creation mask lets through.
    ScopedUmask no_mask(0);
    for (const Case& c : cases) {
        // Giving a path to another account takes root, so other users skip these rows.
        if (c.needs_root && ::geteuid() != 0) continue;
        TempDir tmp;
        std::string path = tmp / "kavel-update";
        c.make(tmp, path);
        // Taken before create so that a change made through the link would show. 0 means that the
        // row has no link target.
        mode_t own_before = std::filesystem::exists(tmp / "own") ? mode_of(tmp / "own") : 0;
        auto folder = UpdateFolder::create(path);
        if (c.refusal.empty()) {
            ASSERT_TRUE(folder) << c.what << ": " << folder.error();
            EXPECT_EQ(folder->path(), path);
            // 022 covers the write bits of group and others. Rows without a mode_after, such as
            // 0700, are held to this check alone.
            EXPECT_EQ(mode_of(path) & 022, 0u) << c.what;
            if (c.mode_after) {
                EXPECT_EQ(mode_of(path), c.mode_after) << c.what;
            }
        } else {
            ASSERT_FALSE(folder) << c.what;
            EXPECT_EQ(folder.error(), "kavel_update: update folder " + path + c.refusal) << c.what;
            // Nothing that is refused is changed, nor what a link points to.
            if (c.mode_after) {
                EXPECT_EQ(mode_of(path), c.mode_after) << c.what;
            }
            if (own_before) {
                EXPECT_EQ(mode_of(tmp / "own"), own_before) << c.what;
            }
        }
    }
    TempDir tmp;
    // create makes the missing parents too, while open must fail on a missing folder. The zero
    // mask still applies, so the 0700 below isn't the mask's doing.
    ASSERT_TRUE(UpdateFolder::create(tmp / "a/b/kavel-update"));
    EXPECT_EQ(mode_of(tmp / "a/b/kavel-update"), 0700u);
    EXPECT_FALSE(UpdateFolder::open(tmp / "missing"));
}

TEST(UpdateFolder, PrivateFoldersAreNewAndForThisUserAlone) {
    TempDir tmp;
    auto folder = UpdateFolder::create(tmp / "kavel-update");
    ASSERT_TRUE(folder) << folder.error();
    auto first = folder->make_private_folder();
    auto second = folder->make_private_folder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    for (const auto& made : {first->path(), second->path()}) {
        EXPECT_EQ(made.parent_path(), folder->path());
        EXPECT_TRUE(made.filename().string().starts_with("verified-")) << made;
        // "verified-" takes 9 characters, which leaves 6 to tell the folders apart.
        EXPECT_EQ(made.filename().string().size(), 15u) << made;
        EXPECT_EQ(mode_of(made), 0700u) << made;
    }
}

}  // namespace
}  // namespace kavel::shell

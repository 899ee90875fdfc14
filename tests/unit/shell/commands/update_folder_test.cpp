/*
 * Prepares a path in one state after another and checks whether UpdateFolder::create takes it or
 * refuses it with the expected text. The second test does the same for the private folders made
 * inside an accepted one. Expected modes are compared bit by bit, so the first test clears the
 * process's file-creation mask before it creates anything. Cases that need a foreign owner run
 * just as root, since changing an owner requires it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "main/update_folder.h"
#include "temp_dir.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;

constexpr uid_t kNobody = 65534;

mode_t mode_of(const std::string& path) {
    struct stat info {};
    // lstat reports on a link itself and does not follow it. The check is non-fatal because the
    // function returns a value; after a failure the zeroed struct gives mode 0.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets the file-creation mask for one scope.
class ScopedUmask {
public:
    // umask can be read only by setting it, and returns the former mask, which the destructor puts
    // back. The mask belongs to the whole process, not to one thread.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

void make_folder(const std::string& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    // mkdir's mode is cut by the file-creation mask, but chmod's is not, so this sets exactly the
    // bits asked for, the sticky bit in 01777 included.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST(UpdateFolder, OnlyAFolderOfThisUserAloneIsUsed) {
    struct Case {
        std::string what;
        std::function<void(const TempDir& tmp, const std::string& folder)> make;
        std::string refusal;  // after "kavel_update: update folder <path>"; "" when the folder is used
        bool needs_root = false;
    };
    const std::vector<Case> cases{
        {"missing", [](auto&, auto&) {}, ""},
        {"own, 0700", [](auto&, auto& folder) { make_folder(folder, 0700); }, ""},
        {"own, 0755", [](auto&, auto& folder) { make_folder(folder, 0755); }, ""},
        {"own, group-writable", [](auto&, auto& folder) { make_folder(folder, 0770); }, " writable by others"},
        {"own, sticky and world-writable", [](auto&, auto& folder) { make_folder(folder, 01777); },
         " writable by others"},
        {"another account's",
         [](auto&, auto& folder) {
             make_folder(folder, 0755);
             ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
         },
         " not owned by you", true},
        {"another account's link to an own folder",
         [](auto& tmp, auto& folder) {
             make_folder(tmp / "own", 0700);
             ASSERT_EQ(::symlink((tmp / "own").c_str(), folder.c_str()), 0);
             // lchown changes the owner of the link and leaves the target alone. The target would
             // be accepted on its own, so the refusal has to come from looking at the link.
             ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
         },
         " not owned by you", true},
        {"an own link to an own folder",
         [](auto& tmp, auto& folder) {
             make_folder(tmp / "own", 0700);
             // Here both the link and its target belong to this user, so ownership cannot be the
             // reason; the link itself is what fails to be a folder.
             ASSERT_EQ(::symlink((tmp / "own").c_str(), folder.c_str()), 0);
         },
         " is not a folder"},
        {"an own file", [](auto&, auto& folder) { std::ofstream(folder) << "x"; }, " is not a folder"},
    };
    // What is made is 0700 whatever the file-creation mask lets through.
    ScopedUmask no_mask(0);
    for (const Case& c : cases) {
        if (c.needs_root && ::geteuid() != 0) continue;
        // A new directory for each case, so nothing made for one can decide the outcome of the
        // next.
        TempDir tmp;
        std::string path = tmp / "kavel-update";
        c.make(tmp, path);
        auto folder = UpdateFolder::create(path);
        if (c.refusal.empty()) {
            ASSERT_TRUE(folder) << c.what << ": " << folder.error();
            EXPECT_EQ(folder->path(), path);
            // Only write access for group and others counts: 0755 & 022 is 0 and passes, while
            // 0770 & 022 leaves 020 and is refused above.
            EXPECT_EQ(mode_of(path) & 022, 0u) << c.what;
        } else {
            ASSERT_FALSE(folder) << c.what;
            EXPECT_EQ(folder.error(), "kavel_update: update folder " + path + c.refusal) << c.what;
        }
    }
    TempDir tmp;
    // Neither `a` nor `b` exists yet, so create has to make the parents as well.
    ASSERT_TRUE(UpdateFolder::create(tmp / "a/b/kavel-update"));
    EXPECT_EQ(mode_of(tmp / "a/b/kavel-update"), 0700u);
    // Unlike create, open fails on a missing path.
    EXPECT_FALSE(UpdateFolder::open(tmp / "missing"));
}

TEST(UpdateFolder, PrivateFoldersAreNewAndForThisUserAlone) {
    TempDir tmp;
    auto folder = UpdateFolder::create(tmp / "kavel-update");
    ASSERT_TRUE(folder) << folder.error();
    auto first = folder->make_private_folder();
    auto second = folder->make_private_folder();
    ASSERT_TRUE(first && second);
    // Both folders come from the same parent, so a second call must choose a new name and not hand
    // out the first folder again.
    EXPECT_NE(first->path(), second->path());
    for (const auto& made : {first->path(), second->path()}) {
        EXPECT_EQ(made.parent_path(), folder->path());
        EXPECT_TRUE(made.filename().string().starts_with("verified-")) << made;
        // "verified-" takes 9 of the 15 characters, which leaves 6 that vary.
        EXPECT_EQ(made.filename().string().size(), 15u) << made;
        EXPECT_EQ(mode_of(made), 0700u) << made;
    }
}

}  // namespace
}  // namespace kavel::shell

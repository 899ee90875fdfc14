/*
 * Checks how the sign-in directory follows from four environment variables and how the hash in its
 * name is computed. Each table row sets up the variables, calls signin_dir() and compares the
 * whole path; the hash has its own test with fixed values.
 */
#include <shared_signin/signin_dir.h>

#include <gtest/gtest.h>

#include <optional>

#include "temp_dir.h"

namespace kavel::signin {
namespace {

using test::ScopedEnv;

struct DirCase {
    const char* name;
    // Unset and empty are separate inputs: an unset TMPDIR gives /tmp, an empty one a relative
    // path.
    std::optional<const char*> signin_dir, runtime_dir, tmpdir, home;
    const char* expected;
};

// A non-empty KAVEL_SIGNIN_DIR is used as it stands. Otherwise the base is a non-empty
// XDG_RUNTIME_DIR, then TMPDIR if set, even to nothing, then /tmp.
TEST(SigninDir, FromEnvironment) {
    // nullopt leaves the variable unset.
    const DirCase cases[] = {
        {"explicit dir, no hash", "/run/x/sign", "/run/user/1000", std::nullopt, "/home/user", "/run/x/sign"},
        {"relative explicit dir kept", "rel/dir", std::nullopt, std::nullopt, "/h", "rel/dir"},
        {"empty explicit dir ignored", "", "/run/user/1000", std::nullopt, "/home/user",
         "/run/user/1000/kavel-signin-09ba673d"},
        {"hash keeps its leading zero", std::nullopt, "/run/user/1000", std::nullopt, "/home/user",
         "/run/user/1000/kavel-signin-09ba673d"},
        {"HOME unset hashes nothing", std::nullopt, "/run/user/1000", std::nullopt, std::nullopt,
         "/run/user/1000/kavel-signin-84222325"},
        {"HOME not UTF-8 hashes nothing", std::nullopt, "/r", std::nullopt, "/home/\xff", "/r/kavel-signin-84222325"},
        {"empty runtime dir falls back to TMPDIR", std::nullopt, "", "/var/tmp", "/home/user",
         "/var/tmp/kavel-signin-09ba673d"},
        {"no TMPDIR: /tmp", std::nullopt, std::nullopt, std::nullopt, "/home/user", "/tmp/kavel-signin-09ba673d"},
        {"empty TMPDIR: relative", std::nullopt, std::nullopt, "", "/home/user", "kavel-signin-09ba673d"},
        {"base with trailing slash", std::nullopt, "/run/u/", std::nullopt, "/home/user",
         "/run/u/kavel-signin-09ba673d"},
    };
    for (const DirCase& c : cases) {
        // All four are covered on every pass, so a value from the surrounding environment cannot
        // decide a case.
        ScopedEnv a("KAVEL_SIGNIN_DIR", c.signin_dir.value_or(nullptr));
        ScopedEnv b("XDG_RUNTIME_DIR", c.runtime_dir.value_or(nullptr));
        ScopedEnv t("TMPDIR", c.tmpdir.value_or(nullptr));
        ScopedEnv h("HOME", c.home.value_or(nullptr));
        EXPECT_EQ(signin_dir(), c.expected) << c.name;
    }
}

TEST(SigninDir, HashIsLow32BitsOf64BitFnv1a) {
    // With no input the hash stays at the 64-bit offset basis cbf29ce484222325, whose low half is
    // 84222325.
    EXPECT_EQ(home_hash(""), 0x84222325u);
    EXPECT_EQ(home_hash("/home/user"), 0x09ba673du);
    // 32-bit FNV-1a of "a" would be 0xe40c292c; the 64-bit one is af63dc4c8601ec8c.
    EXPECT_EQ(home_hash("a"), 0x8601ec8cu);
    EXPECT_NE(home_hash("/home/alice"), home_hash("/home/bob"));
}

}  // namespace
}  // namespace kavel::signin

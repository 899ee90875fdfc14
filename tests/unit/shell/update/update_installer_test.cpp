/*
 * Pins how a received filename is reduced to a plain name and how its ending decides the
 * installer's kind. The two belong together: sanitizing can remove the dot an ending needs, and
 * the kind functions then no longer recognize the name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/update_installer.h"

namespace kavel::shell {
namespace {

TEST(InstallerName, KeepsTheLastPartsSafeCharacters) {
    struct Case {
        std::string filename;
        std::string expected;  // "" for "bad installer name"
    };
    // Both slash styles separate parts, and dots are stripped at either end but kept inside. The
    // limit is 128 characters: 124 plus ".deb" passes, 125 plus ".deb" is refused, not shortened.
    for (const Case& c : std::vector<Case>{
             {"../../setup 2 (final).EXE", "setup2final.EXE"},
             {"C:\\Users\\x\\App.AppImage", "App.AppImage"},
             {".exe", "exe"},
             {"...exe", "exe"},
             {"..a.deb..", "a.deb"},
             {"\u0641\u0627\u06CC\u0644-1.deb", "-1.deb"},
             {"...", ""},
             {"a/", ""},
             {"", ""},
             {"\u0641\u0627", ""},
             {std::string(124, 'x') + ".deb", std::string(124, 'x') + ".deb"},
             {std::string(125, 'x') + ".deb", ""},
         }) {
        auto name = sanitize_installer_name(c.filename);
        if (c.expected.empty()) {
            ASSERT_FALSE(name) << c.filename;
            EXPECT_EQ(name.error(), "bad installer name");
        } else {
            ASSERT_TRUE(name) << c.filename;
            EXPECT_EQ(*name, c.expected);
        }
    }
}

TEST(InstallerName, KindFromTheLowerCasedEnding) {
    EXPECT_EQ(installer_kind("setup2final.EXE"), InstallerKind::Windows);
    EXPECT_EQ(installer_kind("x.Msi"), InstallerKind::Windows);
    EXPECT_EQ(installer_kind("App.AppImage"), InstallerKind::AppImage);
    // Other doesn't mean unsupported: a .deb is accepted below.
    EXPECT_EQ(installer_kind("kavel.deb"), InstallerKind::Other);
    EXPECT_TRUE(is_supported_installer("A.DEB"));
    EXPECT_TRUE(is_supported_installer("App.AppImage"));
    // ".exe" sanitizes to "exe", which has no ending left and is refused here.
    EXPECT_FALSE(is_supported_installer("exe"));
    EXPECT_FALSE(is_supported_installer("setup.sh"));
    EXPECT_FALSE(is_supported_installer("setup.deb.sig"));
    // As the signed statement names the kind.
    EXPECT_EQ(installer_kind_name("setup2final.EXE"), "exe");
    // Tells msi from exe, which InstallerKind puts together as Windows.
    EXPECT_EQ(installer_kind_name("x.Msi"), "msi");
    EXPECT_EQ(installer_kind_name("App.AppImage"), "appimage");
    EXPECT_EQ(installer_kind_name("kavel.deb"), "deb");
    EXPECT_EQ(installer_kind_name("kavel.adeb"), "");
    EXPECT_EQ(installer_kind_name("setup.sh"), "");
}

}  // namespace
}  // namespace kavel::shell

/*
 * Builds signed installers in memory, damages or relabels them, and checks which ones the update
 * check lets through and with which exact error. Such a file is the installer's bytes, then the
 * statement text, then a fixed-size end with the statement's length and the signature. The helpers
 * give two sorts of bad file: changed before signing, where the signature fits and the content
 * must be refused, and altered afterwards. Each case goes through a file on disk, first
 * SignedInstaller::read and then read_installer; the last test covers the statement's text form
 * alone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <kavel/unique_fd.h>

#include "installer_signing.h"
#include "temp_dir.h"
#include "test_update_key.h"
#include "update/update_check.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;

// Longer than the check's buffer, so that it takes several reads.
const std::string kInstaller = "#!/bin/sh\necho installed\n" + std::string(300000, '#') + "\n";

// OpenSSL's one-shot digest writes 64 bytes for SHA-512, so InstallerDigest has to offer that much
// room.
InstallerDigest sha512_of(std::string_view bytes) {
    InstallerDigest digest{};
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha512(), nullptr), 1);
    return digest;
}

// The statement the release tool writes for kInstaller as "setup.exe".
InstallerStatement good_statement() {
    // Designated initializers have to follow the order in which the struct declares its fields.
    // The size comes to 300026: 25 bytes for the two script lines, 300000 '#' and the final
    // newline. Version 1.0.0 equals the running one named in the refusals below, so this statement
    // sits exactly on the lower bound.
    return {.product = "io.kavel.desktop.ventaro-lisk",
            .kind = "exe",
            .version = "1.0.0",
            .size = kInstaller.size(),
            .sha512 = sha512_of(kInstaller)};
}

// kInstaller followed by `statement` and its signature with the test key.
std::string signed_text(std::string_view statement) {
    // ASSERT macros need a function that returns void, so a signing failure is only recorded here
    // and value_or keeps the return valid.
    auto tail = update_signing::signed_tail(update_key::kPrivateKey, statement);
    EXPECT_TRUE(tail) << tail.error();
    return kInstaller + tail.value_or("");
}

// The change is made before signing, so the signature fits and a refusal has to come from what the
// statement says. With the size raised by 1, the file still holds 300026 installer bytes while its
// signed statement claims 300027.
std::string signed_with(const std::function<void(InstallerStatement&)>& change) {
    InstallerStatement statement = good_statement();
    change(statement);
    return signed_text(format_statement(statement));
}

// Takes the bytes by value, so the caller's text stays whole for the next case. XOR with 1 changes
// the byte whatever it was and keeps the length, so offsets computed on the good file still hold.
// `at` must lie inside the text.
std::string flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    return bytes;
}

// The good statement's text with `from` replaced by `to`, signed as it is.
std::string signed_edit(std::string_view from, std::string_view to) {
    // Works on the raw text and replaces the first match only, which yields forms a filled-in
    // struct can't express: "size " to "size 0" gives "size 0300026".
    std::string text = format_statement(good_statement());
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return signed_text(text.replace(at, from.size(), to));
}

// The version rows follow semantic version order: build metadata as in 1.0.0+7 doesn't count,
// 1.1.0-rc.1 is above 1.0.0, and 1.0.0-rc.1 is below it.
TEST(UpdateCheck, OnlyTheStatementOfThisProductKindAndSizeAtNoLowerVersionPasses) {
    const std::string text = format_statement(good_statement());
    const std::string good = signed_text(text);
    const std::string key = update_key::public_key_hex();
    std::string other_key = key;
    other_key[0] = other_key[0] == '0' ? '1' : '0';
    // The statement starts right after the installer. Cutting at statement_at - 10 leaves 10
    // installer bytes before an intact signed end, hence a size error; cutting at statement_at + 5
    // makes the stored length reach 5 bytes before the start of the file.
    const std::size_t statement_at = kInstaller.size();
    // From here come kStatementLengthSize bytes of length, then the signature up to the last byte.
    // Flipping the byte just before the signature alters the length, which must give "no
    // signature" and not "bad signature".
    const std::size_t length_at = good.size() - kSignedTailSize;

    // The members with defaults come last so that a row can stop after its error. A row that sets
    // only the key still has to spell out name and size.
    struct Case {
        std::string what, file;
        std::string error;  // "" when the installer passes
        std::string name = "setup.exe";
        std::uint64_t size = 0;  // 0: the file's own
        std::string trust_key;   // "": the test key
    };
    const std::string no_signature = "untrusted installer: no signature";
    const std::string bad_signature = "untrusted installer: bad signature";
    const std::string malformed = "untrusted installer: malformed statement";
    const std::string digest = "untrusted installer: digest does not match its statement";
    const std::string size = "untrusted installer: size does not match its statement";
    const std::string older = " is older than the running 1.0.0";
    // clang-format off
    const std::vector<Case> cases{
        {"this version", good, ""},
        {"the kind by the lower-cased ending", good, "", "Setup.EXE"},
        {"the same version, another build", signed_with([](auto& s) { s.version = "1.0.0+7"; }), ""},
        {"a later patch", signed_with([](auto& s) { s.version = "1.0.1"; }), ""},
        {"a later pre-release", signed_with([](auto& s) { s.version = "1.1.0-rc.1"; }), ""},
        {"a lower version", signed_with([](auto& s) { s.version = "0.9.9"; }),
         "untrusted installer: version 0.9.9" + older},
        {"a pre-release of this version", signed_with([](auto& s) { s.version = "1.0.0-rc.1"; }),
         "untrusted installer: version 1.0.0-rc.1" + older},
        {"another product", signed_with([](auto& s) { s.product = "io.kavel.desktop.other"; }),
         "untrusted installer: signed for io.kavel.desktop.other, not io.kavel.desktop.ventaro-lisk"},
        {"another kind", signed_with([](auto& s) { s.kind = "msi"; }), "untrusted installer: signed as .msi, not .exe"},
        {"a package as an AppImage", signed_with([](auto& s) { s.kind = "deb"; }),
         "untrusted installer: signed as .deb, not .appimage", "setup.AppImage"},
        {"a larger size", signed_with([](auto& s) { s.size += 1; }), size},
        {"a smaller size", signed_with([](auto& s) { s.size -= 1; }), size},
        {"another installer's digest", signed_with([](auto& s) { s.sha512 = sha512_of("other"); }), digest},
        {"first installer byte", flipped(good, 0), digest},
        {"middle installer byte", flipped(good, 200000), digest},
        {"last installer byte", flipped(good, statement_at - 1), digest},
        {"a statement byte", flipped(good, statement_at + 40), bad_signature},
        {"first signature byte", flipped(good, length_at + kStatementLengthSize), bad_signature},
        {"last signature byte", flipped(good, good.size() - 1), bad_signature},
        {"another key", good, bad_signature, "setup.exe", 0, other_key},
        {"the length off by one", flipped(good, length_at + kStatementLengthSize - 1), no_signature},
        {"cut at the front", good.substr(statement_at - 10), size},
        {"a length past the file", good.substr(statement_at + 5), no_signature},
        {"no statement", kInstaller, no_signature},
        {"shorter than a tail", std::string(kSignedTailSize, 'x'), no_signature},
        {"shorter than received", good, "incomplete download", "setup.exe", good.size() + 1},
        {"the first line alone", signed_text(kStatementLabel), malformed},
        {"no digest line", signed_text(text.substr(0, text.find("sha512 "))), malformed},
        {"cut in the last line", signed_text(text.substr(0, text.size() - 10)), malformed},
        {"lines in another order", signed_edit("product io.kavel.desktop.ventaro-lisk\nkind exe\n",
                                               "kind exe\nproduct io.kavel.desktop.ventaro-lisk\n"), malformed},
        {"a line more", signed_text(text + "note x\n"), malformed},
        {"a carriage return", signed_edit("kind exe\n", "kind exe\r\n"), malformed},
        {"two spaces", signed_edit("kind exe", "kind  exe"), malformed},
        {"an empty product", signed_edit("product io.kavel.desktop.ventaro-lisk", "product "), malformed},
        {"an unknown kind", signed_edit("kind exe", "kind sh"), malformed},
        {"not a semantic version", signed_edit("version 1.0.0", "version 1.0"), malformed},
        {"a size with a leading zero", signed_edit("size ", "size 0"), malformed},
        {"a digest in upper case", signed_text(std::string(text).replace(text.find("sha512 ") + 7, 2, "AB")),
         malformed},
        {"no key in the build", good, "untrusted installer: no update key in this build", "setup.exe", 0, "-"},
        {"a short key", good, "untrusted installer: bad update key", "setup.exe", 0, "abc"},
        {"a key of no hex", good, "untrusted installer: bad update key", "setup.exe", 0, std::string(64, 'g')},
    };
    // clang-format on
    TempDir tmp;
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading. Truncation matters because the cases share one
        // path and differ in length.
        std::ofstream(tmp / "file", std::ios::binary | std::ios::trunc) << c.file;
        kavel::UniqueFd fd(::open((tmp / "file").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd) << c.what;
        std::string trust_key = c.trust_key.empty() ? key : c.trust_key == "-" ? "" : c.trust_key;
        std::string passed;
        // Called on the spot, so that a refusal by either step ends up in the same Status. The
        // table therefore doesn't pin which of the two refuses.
        auto checked = [&]() -> kavel::Status {
            KAVEL_TRY(auto installer, SignedInstaller::read(fd.get(), c.size ? c.size : c.file.size(),
                                                            this_build_terms(c.name), trust_key));
            return installer.read_installer([&](std::span<const unsigned char> piece) -> kavel::Status {
                passed.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                return {};
            });
        }();
        if (c.error.empty()) {
            EXPECT_TRUE(checked) << c.what << ": " << checked.error();
            // Pieces were appended as they arrived, so this checks their order and that the
            // statement and signature are not handed on.
            EXPECT_EQ(passed, kInstaller) << c.what;
        } else {
            ASSERT_FALSE(checked) << c.what;
            EXPECT_EQ(checked.error(), c.error) << c.what;
        }
    }
}

TEST(UpdateCheck, StatementTextRoundTrips) {
    InstallerStatement statement = good_statement();
    std::string text = format_statement(statement);
    // Pins label, line order and spacing up to the digest, whose value is covered by parsing the
    // text back.
    EXPECT_TRUE(
        text.starts_with("kavel-installer-statement\nproduct io.kavel.desktop.ventaro-lisk\nkind exe\n"
                         "version 1.0.0\nsize 300026\nsha512 "))
        << text;
    auto parsed = parse_statement(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->product, statement.product);
    EXPECT_EQ(parsed->kind, statement.kind);
    EXPECT_EQ(parsed->version, statement.version);
    EXPECT_EQ(parsed->size, statement.size);
    EXPECT_EQ(parsed->sha512, statement.sha512);
}

}  // namespace
}  // namespace kavel::shell

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_update_key.h"

namespace {

using kavel::signin::test::TempDir;

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

// The tool with `args`, each quoted for the shell.
ToolRun run_tool(const std::vector<std::string>& args) {
    std::string command = "'" UPDATE_SIGNING "'";
    for (const auto& arg : args) command += " '" + arg + "'";
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(UpdateSigning, MakesAKeySignsForThisProductAndVerifiesAsTheShellDoes) {
    TempDir tmp;
    std::string key = tmp / "release.pem", public_key = tmp / "release.hex";
    ToolRun made = run_tool({"keygen", key, public_key});
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_TRUE(read_file(key).starts_with("-----BEGIN PRIVATE KEY-----\n"));
    std::string hex = read_file(public_key);
    ASSERT_EQ(hex.size(), 65u) << hex;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), 64u) << hex;
    EXPECT_EQ(made.output, "public key (KAVEL_UPDATE_TRUST_KEY): " + hex);
    // A release key is never overwritten.
    ToolRun again = run_tool({"keygen", key, tmp / "other.hex"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "kavel_update_signing: " + key + ": File exists (os error 17)\n");
    EXPECT_EQ(read_file(public_key), hex);

    std::ofstream(tmp / "installer", std::ios::binary) << "#!/bin/sh\necho installed\n";
    std::string installer = tmp / "setup.AppImage";
    ToolRun signed_it = run_tool({"sign", key, tmp / "installer", installer});
    ASSERT_EQ(signed_it.status, 0) << signed_it.output;
    EXPECT_EQ(signed_it.output,
              "signed " + installer + ": io.kavel.desktop.ventaro-lisk 1.0.0, kind appimage, 25 bytes\n");
    std::string older = tmp / "older.deb";
    ASSERT_EQ(run_tool({"sign", "--version", "0.9.0", key, tmp / "installer", older}).status, 0);

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const std::string refused = "kavel_update_signing: ";
    for (const Case& c : std::vector<Case>{
             {{"verify", public_key, installer},
              0,
              "good " + installer + ": io.kavel.desktop.ventaro-lisk 1.0.0, kind appimage, 25 bytes\n"},
             {{"verify", kavel::update_key::kPublicKey, installer},
              1,
              refused + installer + ": untrusted installer: bad signature\n"},
             {{"verify", public_key, older},
              1,
              refused + older + ": untrusted installer: version 0.9.0 is older than the running 1.0.0\n"},
             {{"sign", key, tmp / "installer", tmp / "setup.sh"},
              1,
              refused + tmp / "setup.sh" + ": not an installer's name (it ends in .exe, .msi, .appimage or .deb)\n"},
             {{"sign", "--version", "1.0", key, tmp / "installer", installer},
              1,
              refused + "not major.minor.patch: '1.0'\n"},
             {{"sign", public_key, tmp / "installer", installer},
              1,
              refused + public_key + ": not an Ed25519 private key, or not its passphrase\n"},
         }) {
        ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args.back() << ": " << run.output;
        EXPECT_EQ(run.output, c.output);
    }
    EXPECT_EQ(run_tool({"sign", key}).status, 2);
}

}  // namespace

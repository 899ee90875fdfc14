// kavel_update_signing: the update key and signed installers for this build's
// product. See "Releasing an update" in README.md.
//
//     kavel_update_signing keygen <private.pem> <public.hex>
//     kavel_update_signing sign [--version X.Y.Z] <private.pem> <installer> <signed>
//     kavel_update_signing verify <public.hex> <signed>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "installer_signing.h"

namespace {

constexpr const char* kUsage =
    "usage: kavel_update_signing keygen <private.pem> <public.hex>\n"
    "       kavel_update_signing sign [--version X.Y.Z] <private.pem> <installer> <signed>\n"
    "       kavel_update_signing verify <public.hex> <signed>\n";

// Prints to stderr, so stdout carries only results, and returns 2, which a calling script can tell
// from the 1 that refused() gives for a failed operation.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int refused(const std::string& error) {
    std::fprintf(stderr, "kavel_update_signing: %s\n", error.c_str());
    return 1;
}

void describe(const char* what, const std::string& file, const kavel::shell::InstallerStatement& statement) {
    // `%llu` takes exactly an unsigned long long, hence the cast of the size; the strings need
    // c_str() because printf is variadic.
    std::printf("%s %s: %s %s, kind %s, %llu bytes\n", what, file.c_str(), statement.product.c_str(),
                statement.version.c_str(), statement.kind.c_str(), static_cast<unsigned long long>(statement.size));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    std::string command = args.front();
    // From here `args` holds only what follows the command, so the size checks below count
    // operands alone.
    args.erase(args.begin());

    if (command == "keygen" && args.size() == 2) {
        auto key = kavel::update_signing::make_key(args[0], args[1]);
        if (!key) return refused(key.error());
        std::printf("public key (KAVEL_UPDATE_TRUST_KEY): %s\n", key->c_str());
        return 0;
    }
    if (command == "sign") {
        // Stays empty without the option, which sign_installer takes as this build's version.
        std::string version;
        // The option counts only directly after `sign` and with all three paths: `--version 1.2.3
        // key.pem in out` is five arguments, and dropping two leaves the paths at 0 to 2. With one
        // path missing, the four left fail the next check.
        if (args.size() == 5 && args[0] == "--version") {
            version = args[1];
            args.erase(args.begin(), args.begin() + 2);
        }
        if (args.size() != 3) return usage();
        auto statement = kavel::update_signing::sign_installer(args[0], args[1], args[2], version);
        if (!statement) return refused(statement.error());
        describe("signed", args[2], *statement);
        return 0;
    }
    if (command == "verify" && args.size() == 2) {
        auto statement = kavel::update_signing::verify_installer(args[0], args[1]);
        if (!statement) return refused(args[1] + ": " + statement.error());
        describe("good", args[1], *statement);
        return 0;
    }
    // Reached by an unknown command, and by keygen or verify with other than two operands.
    return usage();
}

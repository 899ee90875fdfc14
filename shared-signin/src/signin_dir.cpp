#include <shared_signin/signin_dir.h>

#include <cstdio>
#include <cstdlib>

#include <kavel/text.h>

namespace kavel::signin {
namespace {

// Unset and empty are both "not given" for these variables.
const char* non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::uint32_t home_hash(std::string_view bytes) {
    // The low halves of the 64-bit FNV offset basis and prime: the low 32
    // bits of the 64-bit hash, which is not 32-bit FNV-1a.
    std::uint32_t hash = 0x84222325u;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x1b3u;
    }
    return hash;
}

std::string temporary_dir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp ? tmp : "/tmp";
}

std::string signin_dir() {
    if (const char* given = non_empty_env("KAVEL_SIGNIN_DIR")) return given;
    std::string base = non_empty_env("XDG_RUNTIME_DIR") ? non_empty_env("XDG_RUNTIME_DIR") : temporary_dir();
    const char* home = std::getenv("HOME");
    std::string_view home_text = home && kavel::is_valid_utf8(home) ? home : "";
    char name[32];
    std::snprintf(name, sizeof name, "kavel-signin-%08x", static_cast<unsigned>(home_hash(home_text)));
    // Join as one component, the way a path join does.
    if (base.empty()) return name;
    if (base.back() != '/') base += '/';
    return base + name;
}

}  // namespace kavel::signin

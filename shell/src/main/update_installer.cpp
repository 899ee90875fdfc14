#include "main/update_installer.h"

#include <cmath>

namespace kavel::shell {
namespace {

constexpr std::size_t kMaxInstallerName = 128;

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> endings) {
    for (auto ending : endings)
        if (text.ends_with(ending)) return true;
    return false;
}

bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// The six-bit value of a base64 character; -1 for a blank to skip, -2 for
// a byte outside the alphabet.
int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') return -1;
    return -2;
}

}  // namespace

kavel::Result<std::string> sanitize_installer_name(std::string_view filename) {
    auto slash = filename.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? filename : filename.substr(slash + 1);
    std::string name;
    for (char c : last)
        if (is_name_character(c)) name.push_back(c);
    auto first = name.find_first_not_of('.');
    if (first == std::string::npos) return kavel::fail("bad installer name");
    name = name.substr(first, name.find_last_not_of('.') - first + 1);
    if (name.size() > kMaxInstallerName) return kavel::fail("bad installer name");
    return name;
}

InstallerKind installer_kind(std::string_view name) {
    std::string lower = ascii_lower(name);
    if (ends_with_any(lower, {".exe", ".msi"})) return InstallerKind::Windows;
    if (lower.ends_with(".appimage")) return InstallerKind::AppImage;
    return InstallerKind::Other;
}

bool is_supported_installer(std::string_view name) {
    return ends_with_any(ascii_lower(name), {".exe", ".msi", ".appimage", ".deb"});
}

std::optional<std::vector<std::uint8_t>> decode_update_chunk(std::string_view data) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(data.size() / 4 * 3 + 3);
    std::uint32_t pending = 0;
    int pending_bits = 0;
    for (unsigned char c : data) {
        if (c == '=') break;
        int value = base64_value(c);
        if (value == -1) continue;
        if (value < 0) return std::nullopt;
        pending = (pending << 6) | static_cast<std::uint32_t>(value);
        pending_bits += 6;
        if (pending_bits >= 8) {
            pending_bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(pending >> pending_bits));
            pending &= (1u << pending_bits) - 1;
        }
    }
    return bytes;
}

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) return -1;
    double percent = std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
    return percent > 100.0 ? 100 : static_cast<std::int32_t>(percent);
}

}  // namespace kavel::shell

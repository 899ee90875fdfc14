#include "update/update_installer.h"

#include <initializer_list>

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

std::string_view installer_kind_name(std::string_view name) {
    std::string lower = ascii_lower(name);
    for (std::string_view kind : kInstallerKindNames)
        if (lower.size() > kind.size() && lower.ends_with(kind) && lower[lower.size() - kind.size() - 1] == '.')
            return kind;
    return {};
}

bool is_supported_installer(std::string_view name) { return !installer_kind_name(name).empty(); }

InstallerKind installer_kind(std::string_view name) {
    std::string lower = ascii_lower(name);
    if (ends_with_any(lower, {".exe", ".msi"})) return InstallerKind::Windows;
    if (lower.ends_with(".appimage")) return InstallerKind::AppImage;
    return InstallerKind::Other;
}

}  // namespace kavel::shell

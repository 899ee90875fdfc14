#include "update/update_statement.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <context/semantic_version.h>

#include "update/update_installer.h"

namespace kavel::shell {
namespace {

constexpr const char* kMalformed = "untrusted installer: malformed statement";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kMaxProduct = 128;

// The value of the line "<name> <value>\n" at the start of `rest`, which
// then starts after it; none when the line is not that one or its value is
// empty or holds anything but printable ASCII.
std::optional<std::string_view> take_line(std::string_view& rest, std::string_view name) {
    if (!rest.starts_with(name) || rest.substr(name.size()).substr(0, 1) != " ") return std::nullopt;
    std::string_view after = rest.substr(name.size() + 1);
    auto end = after.find('\n');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    std::string_view value = after.substr(0, end);
    for (char c : value)
        if (c <= ' ' || c > '~') return std::nullopt;
    rest = after.substr(end + 1);
    return value;
}

bool is_identifier(std::string_view text) {
    if (text.size() > kMaxProduct) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            return false;
    return true;
}

bool is_kind(std::string_view text) {
    return std::find(kInstallerKindNames.begin(), kInstallerKindNames.end(), text) != kInstallerKindNames.end();
}

std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<InstallerDigest> lower_hex_digest(std::string_view text) {
    InstallerDigest digest{};
    if (text.size() != digest.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        auto high = kHexDigits.find(text[2 * i]), low = kHexDigits.find(text[2 * i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
        digest[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return digest;
}

}  // namespace

std::string lower_hex(std::span<const unsigned char> bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0x0F]);
    }
    return text;
}

std::string format_statement(const InstallerStatement& statement) {
    std::string digest = lower_hex(statement.sha512);
    return std::string(kStatementLabel) + "product " + statement.product + "\nkind " + statement.kind + "\nversion " +
           statement.version + "\nsize " + std::to_string(statement.size) + "\nsha512 " + digest + "\n";
}

kavel::Result<InstallerStatement> parse_statement(std::string_view text) {
    if (!text.starts_with(kStatementLabel)) return kavel::fail(kMalformed);
    std::string_view rest = text.substr(kStatementLabel.size());
    auto product = take_line(rest, "product");
    auto kind = take_line(rest, "kind");
    auto version = take_line(rest, "version");
    auto size = take_line(rest, "size");
    auto sha512 = take_line(rest, "sha512");
    if (!product || !kind || !version || !size || !sha512 || !rest.empty()) return kavel::fail(kMalformed);

    InstallerStatement statement{
        .product = std::string(*product), .kind = std::string(*kind), .version = std::string(*version)};
    auto bytes = decimal(*size);
    auto digest = lower_hex_digest(*sha512);
    if (!is_identifier(*product) || !is_kind(*kind) || !context::parse_semantic_version(*version) || !bytes || !digest)
        return kavel::fail(kMalformed);
    statement.size = *bytes;
    statement.sha512 = *digest;
    return statement;
}

std::array<unsigned char, kStatementLengthSize> statement_length_field(std::size_t size) {
    return {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
            static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
}

std::size_t read_statement_length(std::span<const unsigned char, kStatementLengthSize> field) {
    return std::size_t{field[0]} << 24 | std::size_t{field[1]} << 16 | std::size_t{field[2]} << 8 | field[3];
}

}  // namespace kavel::shell

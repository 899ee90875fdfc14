#include "plain_object.h"

#include <cstddef>

namespace veneer::detail {

namespace {

// 0 for a byte that needs no escape in a JSON string and is the same byte in
// UTF-8 and in the string's value: what JSON allows unescaped, without the
// non-ASCII bytes (which the general reader checks as UTF-8); 1 otherwise.
// Bitwise, with no branch, so that a loop over it can be vector code.
constexpr unsigned char not_plain(unsigned char c) {
    return static_cast<unsigned char>((c < 0x20) | (c >= 0x80) | (c == '"') | (c == '\\'));
}

// Where the run of plain bytes from `at` ends. Whole blocks are tested
// without a branch per byte, which the compiler turns into vector code: an
// update chunk below the long-text size is tens of kilobytes of such bytes.
std::size_t plain_run_end(std::string_view text, std::size_t at) {
    constexpr std::size_t kBlock = 32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    while (text.size() - at >= kBlock) {
        unsigned char stop = 0;
        for (std::size_t i = 0; i < kBlock; ++i) stop |= not_plain(bytes[at + i]);
        if (stop) break;
        at += kBlock;
    }
    while (at < text.size() && !not_plain(bytes[at])) ++at;
    return at;
}

// A plain JSON string at `at`: its content, and `at` moved past its closing quote.
std::optional<std::string_view> plain_string(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    std::size_t end = plain_run_end(text, at + 1);
    if (end >= text.size() || text[end] != '"') return std::nullopt;
    std::string_view content = text.substr(at + 1, end - at - 1);
    at = end + 1;
    return content;
}

}  // namespace

std::optional<Json> read_plain_object(std::string_view text) {
    if (text.size() < 2 || text.front() != '{') return std::nullopt;
    Json object = Json::object();
    if (text == "{}") return object;
    std::size_t at = 1;
    for (;;) {
        auto key = plain_string(text, at);
        if (!key || at >= text.size() || text[at] != ':') return std::nullopt;
        auto value = plain_string(text, ++at);
        if (!value || at >= text.size()) return std::nullopt;
        // As the general reader does, a repeated key keeps its last value.
        object[std::string(*key)] = std::string(*value);
        if (text[at] == '}') return at + 1 == text.size() ? std::optional(std::move(object)) : std::nullopt;
        if (text[at] != ',') return std::nullopt;
        ++at;
    }
}

}  // namespace veneer::detail

#include "scan.h"

#include <bit>

namespace weburl::detail {
namespace {

using namespace byte_block;

constexpr size_t npos = std::string_view::npos;

// Bit masks of the lanes below the lowest set bit, and the index of the highest.
uint32_t below_lowest(uint32_t bits) { return (bits & (0 - bits)) - 1; }
unsigned highest(uint32_t bits) { return unsigned(31 - std::countl_zero(bits)); }

// Lanes holding `c` or `c` without the bits of `apart`: two bytes that
// differ in one bit are tested in one comparison.
Lanes equal_either(Lanes bytes, char c, unsigned char apart) { return equal(bytes | splat(char(apart)), c); }

// The bytes that a path percent-encodes, and '\\' where it separates
// segments (`special`).
Lanes refused_in_plain_path(Lanes bytes, bool special) {
    return below_or_non_ascii(bytes, 0x21) | equal_either(bytes, '#', 1) /* '"' '#' */ |
           equal_either(bytes, '>', 2) /* '<' '>' */ | equal(bytes, '?') |
           (special ? equal_either(bytes, '^', 2) /* '\\' '^' */ : equal(bytes, '^')) | equal(bytes, '`') |
           equal_either(bytes, 0x7F, 4) /* '{' DEL */ | equal(bytes, '}');
}

}  // namespace

AuthorityParts split_authority_by_byte(std::string_view text, bool special) {
    AuthorityParts parts{npos, npos, npos};
    for (size_t i = 0; i < text.size() && parts.end == npos; ++i) {
        if (text[i] == '/' || (special && text[i] == '\\')) parts.end = i;
    }
    const std::string_view authority = text.substr(0, parts.end);
    parts.at = authority.rfind('@');
    bool in_brackets = false;
    for (size_t i = parts.at == npos ? 0 : parts.at + 1; i < authority.size(); ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) {
            parts.colon = i;
            break;
        }
    }
    return parts;
}

InputScan scan_input_by_byte(std::string_view text) {
    InputScan scan{false, npos, text.find('#')};
    scan.question = text.substr(0, scan.hash).find('?');
    for (const char c : text) scan.tab_or_newline |= c >= '\t' && c <= '\r';
    return scan;
}

InputScan scan_input(const Reader& reader, std::string_view text) {
    InputScan scan{false, npos, npos};
    for (size_t at = 0; at < text.size(); at += size) {
        const Block block = reader.block(text.data() + at, text.size() - at);
        const Lanes b = block.bytes;
        // '\t' to '\r': vertical tabs and form feeds as well, which the
        // removal then leaves where they are.
        scan.tab_or_newline |= block.mask(between(b, '\t', '\r')) != 0;
        if (scan.hash != npos) continue;
        const uint32_t hashes = block.mask(equal(b, '#'));
        uint32_t questions = block.mask(equal(b, '?'));
        if (hashes != 0) questions &= below_lowest(hashes);
        if (scan.question == npos && questions != 0) scan.question = at + unsigned(std::countr_zero(questions));
        if (hashes != 0) scan.hash = at + unsigned(std::countr_zero(hashes));
    }
    return scan;
}

AuthorityParts split_authority(const Reader& reader, std::string_view text, bool special) {
    AuthorityParts parts{npos, npos, npos};
    for (size_t at = 0; at < text.size(); at += size) {
        const Block block = reader.block(text.data() + at, text.size() - at);
        const Lanes b = block.bytes;
        const uint32_t ends = block.mask(equal(b, '/') | (special ? equal(b, '\\') : Lanes{}));
        const uint32_t inside = ends != 0 ? below_lowest(ends) : 0xFFFF;
        // An IPv6 host's colons are not the port's: the byte-by-byte split
        // follows the brackets.
        if ((block.mask(equal(b, '[') | equal(b, ']')) & inside) != 0) return split_authority_by_byte(text, special);
        const uint32_t ats = block.mask(equal(b, '@')) & inside;
        uint32_t colons = block.mask(equal(b, ':')) & inside;
        if (ats != 0) {
            parts.at = at + highest(ats);
            parts.colon = npos;
            colons &= ~((uint32_t(2) << highest(ats)) - 1);
        }
        if (parts.colon == npos && colons != 0) parts.colon = at + unsigned(std::countr_zero(colons));
        if (ends != 0) {
            parts.end = at + unsigned(std::countr_zero(ends));
            break;
        }
    }
    return parts;
}

bool is_plain_path(const Reader& reader, std::string_view text, bool special) {
    uint32_t after_slash = 1;  // the path's leading slash comes before the text
    for (size_t at = 0; at < text.size(); at += size) {
        const Block block = reader.block(text.data() + at, text.size() - at);
        const Lanes b = block.bytes;
        if (block.mask(refused_in_plain_path(b, special)) != 0) return false;
        const uint32_t slash = block.mask(equal(b, '/'));
        if ((((slash << 1) | after_slash) & block.mask(equal(b, '.') | equal(b, '%'))) != 0) return false;
        after_slash = slash >> (size - 1);
    }
    return true;
}

}  // namespace weburl::detail

/*
 * Tells whether a domain has to be read as IPv4, parses it into one 32-bit number and writes such
 * a number in dotted-decimal form. The test and the parser read single parts through the same
 * helper, so they agree on the radix prefixes. The parser collects the parts first, then checks
 * their ranges and combines them.
 */
#include "ipv4.h"

#include "percent_encode.h"

namespace weburl::detail {
namespace {

// Larger than any valid part, so that overflow needs no separate flag.
constexpr uint64_t too_large = uint64_t(1) << 40;

// One part: "0x..." hexadecimal, "0..." octal, else decimal; "0x" alone is 0.
std::optional<uint64_t> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned radix = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
    }
    uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = unsigned(hex_value(c));
        } else if (is_ascii_digit(c) && unsigned(c - '0') < radix) {
            digit = unsigned(c - '0');
        } else {
            return std::nullopt;
        }
        // The cap below holds value to 2^40 after each digit, so this product fits in 64 bits. A
        // capped value times the radix is over the cap again, so it stays capped.
        value = value * radix + digit;
        if (value > too_large) value = too_large;
    }
    return value;
}

}  // namespace

bool ends_in_number(std::string_view domain) {
    if (!domain.empty() && domain.back() == '.') {
        domain.remove_suffix(1);
        // A lone "." has one empty part, which is no number.
        if (domain.empty()) return false;
    }
    auto dot = domain.rfind('.');
    std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (last.empty()) return false;
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    // "09" counts as a number here although it is no valid octal part, so parse_ipv4 yields none
    // for it.
    if (all_digits) return true;
    return parse_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view text) {
    // A single trailing dot is allowed.
    if (!text.empty() && text.back() == '.' && text.size() > 1) text.remove_suffix(1);
    uint64_t parts[4];
    size_t count = 0;
    while (true) {
        // Checked before the write, so a fifth part fails instead of overrunning the array.
        if (count == 4) return std::nullopt;
        auto dot = text.find('.');
        auto number = parse_number(text.substr(0, dot));
        if (!number) return std::nullopt;
        parts[count++] = *number;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 255) return std::nullopt;
    }
    uint64_t last = parts[count - 1];
    // The last part fills 5 - count bytes: "1.65535" has count 2, so the limit is 2^24 and the
    // address is 65535 + (1 << 24).
    if (last >= (uint64_t(1) << (8 * (5 - count)))) return std::nullopt;
    uint64_t address = last;
    for (size_t i = 0; i + 1 < count; ++i) address += parts[i] << (8 * (3 - i));
    return static_cast<uint32_t>(address);
}

void append_ipv4(std::string& out, uint32_t address) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) out += '.';
    }
}

}  // namespace weburl::detail

#include "host.h"

#include <array>

#include "domain_to_ascii.h"
#include "ipv4.h"
#include "ipv6.h"
#include "percent_encode.h"

namespace weburl::detail {
namespace {

// The lower-case form of each byte that a plain domain may hold, 0 for the rest.
constexpr std::array<char, 256> make_plain_domain_bytes() {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (kept) t[size_t(c)] = char(c);
        if (c >= 'A' && c <= 'Z') t[size_t(c)] = char(c | 0x20);
    }
    return t;
}

inline constexpr std::array<char, 256> plain_domain_bytes = make_plain_domain_bytes();

// IDNA must check a punycode label; `label` is already lower case.
bool is_punycode_label(std::string_view label) { return label.substr(0, 4) == "xn--"; }

// Writes the lower-cased `raw` to `to` while it is a plain domain; false at
// the first sign that it is not.
bool lower_plain_domain(char* to, std::string_view raw) {
    size_t label = 0, previous_label = 0;  // where the last two labels start
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = plain_domain_bytes[static_cast<unsigned char>(raw[i])];
        if (c == 0) return false;
        to[i] = c;
        if (c == '.') {
            if (is_punycode_label(std::string_view(to + label, i - label))) return false;
            previous_label = label;
            label = i + 1;
        }
    }
    if (is_punycode_label(std::string_view(to + label, raw.size() - label))) return false;
    // After one trailing dot the last label is the one before it. An empty
    // last label is no number either.
    const size_t last = label == raw.size() ? previous_label : label;
    return !is_ascii_digit(to[last]);
}

bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c < 0x20 || c == '%' || c == 0x7F;
}

Step append_ipv6_host(std::string& out, std::string_view raw) {
    if (raw.size() < 2 || raw.back() != ']') return Step::fail("invalid IPv6 address");
    auto address = parse_ipv6(raw.substr(1, raw.size() - 2));
    if (!address) return Step::fail("invalid IPv6 address");
    out += '[';
    append_ipv6(out, *address);
    out += ']';
    return Step::ok();
}

Step append_opaque_host(std::string& out, std::string_view raw) {
    for (char c : raw) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
            return Step::fail("invalid host");
        }
    }
    append_percent_encoded(out, raw, EncodeSet::c0_control);
    return Step::ok();
}

Step append_domain(std::string& out, std::string_view raw) {
    std::string decoded;
    std::string_view domain = raw;
    if (raw.find('%') != std::string_view::npos) {
        decoded = percent_decode(raw);
        domain = decoded;
    }
    const size_t begin = out.size();
    if (!append_domain_to_ascii(out, domain)) return Step::fail("invalid domain");
    std::string_view ascii(out.data() + begin, out.size() - begin);
    if (ascii.empty()) return Step::fail("invalid domain");
    for (char c : ascii) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return Step::fail("invalid host");
        }
    }
    if (ends_in_number(ascii)) {
        auto address = parse_ipv4(ascii);
        if (!address) return Step::fail("invalid IPv4 address");
        out.resize(begin);
        append_ipv4(out, *address);
    }
    return Step::ok();
}

}  // namespace

bool append_plain_domain(std::string& out, std::string_view raw) {
    if (raw.empty()) return false;
    const size_t begin = out.size();
    out.resize(begin + raw.size());
    if (lower_plain_domain(out.data() + begin, raw)) return true;
    out.resize(begin);
    return false;
}

Step append_host(std::string& out, std::string_view raw, bool special) {
    if (!raw.empty() && raw.front() == '[') return append_ipv6_host(out, raw);
    if (!special) return append_opaque_host(out, raw);
    return append_domain(out, raw);
}

}  // namespace weburl::detail

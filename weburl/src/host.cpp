/*
 * Turns the raw host text of an address into its serialised form, appended to the caller's string,
 * or fails with a short reason. append_host picks one of three routes: bracketed IPv6, opaque
 * text, or a domain that may prove to be an IPv4 address. Apart from these, find_plain_authority
 * scans an authority sixteen bytes at a time for the simple form that append_lowered_domain can
 * finish by lower-casing alone.
 */
#include "host.h"

#include <bit>
#include <span>
#include <utility>

#include "domain_to_ascii.h"
#include "ipv4.h"
#include "ipv6.h"
#include "percent_encode.h"

namespace weburl::detail {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|': return true;
        default: return false;
    }
}

// Takes the bytes left after percent-decoding and IDNA. A '%' is refused here but not in an opaque
// host: "a%2525b" is decoded once to "a%25b" and then fails.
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

// All of `raw` is checked before anything is appended, so a failure leaves `out` as it was. An
// empty host passes and adds nothing.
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
    // An offset, since appending may move the buffer of `out`.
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
        // The number replaces the domain text just written, which `ascii` still views, so it is
        // parsed before this cut.
        out.resize(begin);
        append_ipv4(out, *address);
    }
    return Step::ok();
}

}  // namespace

// False means only that the text is not of the plain form, not that it is invalid; `plain` may
// then be half filled. `text` must lie in the reader's buffer.
bool find_plain_authority(const byte_block::Reader& reader, std::string_view text, PlainAuthority& plain) {
    using namespace byte_block;
    constexpr size_t none = std::string_view::npos;
    plain = {{text.size(), none, none}, false};
    size_t last_dot = none, dot_before = none;
    uint32_t dash_before = 0;  // the last byte of the block before was '-'
    for (size_t at = 0; at < text.size(); at += size) {
        const Block block = reader.block(text.data() + at, text.size() - at);
        const Lanes b = block.bytes;
        const uint32_t ends = block.mask(equal(b, '/') | equal(b, '\\'));
        // The bits below the first slash: ends 0b101000 gives 0b1000 - 1 = 0b0111.
        const uint32_t inside = ends != 0 ? (ends & (0 - ends)) - 1 : 0xFFFF;
        uint32_t domain = inside, port = 0;
        if (plain.parts.colon != none) {
            // The colon came in an earlier block, so all that is left before the slash is port.
            std::swap(domain, port);
        } else if (const uint32_t colons = block.mask(equal(b, ':')) & inside; colons != 0) {
            const unsigned colon = unsigned(std::countr_zero(colons));
            plain.parts.colon = at + colon;
            domain = inside & ((uint32_t(1) << colon) - 1);
            // With the colon at bit 3, the domain keeps bits 0 to 2 and the port bits 4 and up. A
            // second colon falls in the port and fails the digit test.
            port = inside & ~((uint32_t(2) << colon) - 1);
        }
        const Lanes upper = between(b, 'A', 'Z');
        const Lanes digit = between(b, '0', '9');
        // Setting the 0x20 bit turns only the capitals into small letters.
        const Lanes letter = between(b | splat(0x20), 'a', 'z');
        const Lanes plain_bytes = letter | digit | equal(b, '-') | equal(b, '.') | equal(b, '_');
        const uint32_t dashes = block.mask(equal(b, '-')) & domain;
        // Every punycode label holds "--"; a domain without one has none.
        if ((block.mask(~plain_bytes) & domain) != 0 || (block.mask(~digit) & port) != 0 ||
            (dashes & ((dashes << 1) | dash_before)) != 0) {
            return false;
        }
        // A '-' in byte 15 carries over to bit 0 of the next block, so a "--" split between blocks
        // is still found.
        dash_before = dashes >> (size - 1);
        plain.upper_case |= (block.mask(upper) & domain) != 0;
        if (const uint32_t dots = block.mask(equal(b, '.')) & domain; dots != 0) {
            const unsigned highest = unsigned(31 - std::countl_zero(dots));
            const uint32_t others = dots & ~(uint32_t(1) << highest);
            // With a single dot in this block, the one before it is the last dot of earlier
            // blocks, so this must run before last_dot changes.
            dot_before = others != 0 ? at + unsigned(31 - std::countl_zero(others)) : last_dot;
            last_dot = at + highest;
        }
        if (ends != 0) {
            plain.parts.end = at + unsigned(std::countr_zero(ends));
            break;
        }
    }
    const size_t domain_end = plain.parts.colon != none ? plain.parts.colon : plain.parts.end;
    if (domain_end == 0) return false;
    // An address must be read from a last label that starts with a digit.
    // After one trailing dot the last label is the one before it; an empty
    // last label is no number.
    size_t last_label = last_dot == none ? 0 : last_dot + 1;
    // For "1.2.3.4." the label start 8 equals the domain's end, so it moves back to 6, the '4',
    // and the answer is false.
    if (last_label == domain_end) last_label = dot_before == none ? 0 : dot_before + 1;
    if (is_ascii_digit(text[last_label])) return false;
    if (plain.parts.end == text.size()) plain.parts.end = none;
    return true;
}

void append_lowered_domain(std::string& out, std::string_view domain) {
    const size_t begin = out.size();
    out.append(domain);
    for (char& c : std::span(out).subspan(begin)) c = ascii_lower(c);
}

// Brackets are tested first because they mean IPv6 whatever `special` says. An empty host fails
// when special and passes otherwise.
Step append_host(std::string& out, std::string_view raw, bool special) {
    if (!raw.empty() && raw.front() == '[') return append_ipv6_host(out, raw);
    if (!special) return append_opaque_host(out, raw);
    return append_domain(out, raw);
}

}  // namespace weburl::detail

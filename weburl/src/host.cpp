#include "host.h"

#include "domain_to_ascii.h"
#include "ipv4.h"
#include "ipv6.h"
#include "percent_encode.h"

namespace weburl::detail {
namespace {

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

Step append_host(std::string& out, std::string_view raw, bool special) {
    if (!raw.empty() && raw.front() == '[') return append_ipv6_host(out, raw);
    if (!special) return append_opaque_host(out, raw);
    return append_domain(out, raw);
}

}  // namespace weburl::detail

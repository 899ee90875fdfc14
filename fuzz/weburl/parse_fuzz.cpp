// libFuzzer target: parse(href(parse(x))) == parse(x) for every x that
// parses, in every component, and the derived getters never misbehave; and
// the parser's fast steps give for every x what its full steps give.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <weburl/address_pattern.h>
#include <weburl/url.h>

#include "parser.h"

namespace {

[[noreturn]] void report(const char* what, std::string_view first, std::string_view second) {
    std::fprintf(stderr, "%s\n  first:  %.*s\n  second: %.*s\n", what, int(first.size()), first.data(),
                 int(second.size()), second.data());
    std::abort();
}

void expect_same(const char* what, std::string_view first, std::string_view second) {
    if (first != second) report(what, first, second);
}

const weburl::AddressPattern& subdomain_pattern() {
    static const weburl::AddressPattern pattern = *weburl::AddressPattern::compile("https://*.kavel.io");
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto url = weburl::parse(input);
    auto full = weburl::detail::parse(input, weburl::detail::FastSteps::off);
    if (url.ok() != full.ok()) {
        report("fast and full steps disagree on success", input, url.ok() ? url->href() : full->href());
    }
    if (!url.ok()) {
        expect_same("fast and full steps fail differently", url.error().description, full.error().description);
        return 0;
    }
    expect_same("fast and full steps", url->href(), full->href());
    auto again = weburl::parse(url->href());
    if (!again.ok()) report("serialisation does not parse", url->href(), again.error().description);

    expect_same("href", url->href(), again->href());
    expect_same("protocol", url->protocol(), again->protocol());
    expect_same("username", url->username(), again->username());
    expect_same("password", url->password(), again->password());
    expect_same("host", url->host(), again->host());
    expect_same("hostname", url->hostname(), again->hostname());
    expect_same("port", url->port(), again->port());
    expect_same("pathname", url->pathname(), again->pathname());
    expect_same("search", url->search(), again->search());
    expect_same("hash", url->hash(), again->hash());
    expect_same("origin", url->origin(), again->origin());
    if (url->host_text().has_value() != again->host_text().has_value()) {
        report("host presence", url->href(), again->href());
    }
    if (url->port_number() != again->port_number()) report("port number", url->href(), again->href());
    if (subdomain_pattern().matches(*url) != subdomain_pattern().matches(*again)) {
        report("pattern match", url->href(), again->href());
    }
    return 0;
}

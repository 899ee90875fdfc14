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

// Two parses that must have given the same address, in every component.
void expect_same_address(const weburl::Url& first, const weburl::Url& second) {
    expect_same("href", first.href(), second.href());
    expect_same("protocol", first.protocol(), second.protocol());
    expect_same("username", first.username(), second.username());
    expect_same("password", first.password(), second.password());
    expect_same("host", first.host(), second.host());
    expect_same("hostname", first.hostname(), second.hostname());
    expect_same("port", first.port(), second.port());
    expect_same("pathname", first.pathname(), second.pathname());
    expect_same("search", first.search(), second.search());
    expect_same("hash", first.hash(), second.hash());
    expect_same("origin", first.origin(), second.origin());
    if (first.host_text().has_value() != second.host_text().has_value()) {
        report("host presence", first.href(), second.href());
    }
    if (first.port_number() != second.port_number()) report("port number", first.href(), second.href());
    if (subdomain_pattern().matches(first) != subdomain_pattern().matches(second)) {
        report("pattern match", first.href(), second.href());
    }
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
    expect_same_address(*url, *full);

    auto again = weburl::parse(url->href());
    if (!again.ok()) report("serialisation does not parse", url->href(), again.error().description);
    expect_same_address(*url, *again);
    return 0;
}

// The parser's fast steps against its full steps: every input must give the
// same address, or the same failure, either way. The inputs put each kind of
// byte that the fast steps look for at every place that matters to them,
// the edges of the sixteen-byte blocks included.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser.h"

namespace {

using weburl::detail::FastSteps;
using weburl::detail::parse;

void expect_same_both_ways(const std::string& input) {
    auto fast = parse(input, FastSteps::on);
    auto full = parse(input, FastSteps::off);
    ASSERT_EQ(fast.ok(), full.ok()) << input;
    if (!fast.ok()) {
        EXPECT_EQ(fast.error().description, full.error().description) << input;
        return;
    }
    const std::pair<std::string_view, std::string_view> fields[] = {
        {fast->href(), full->href()},         {fast->username(), full->username()},
        {fast->password(), full->password()}, {fast->host(), full->host()},
        {fast->hostname(), full->hostname()}, {fast->port(), full->port()},
        {fast->pathname(), full->pathname()}, {fast->search(), full->search()},
        {fast->hash(), full->hash()},
    };
    for (const auto& [from_fast, from_full] : fields) EXPECT_EQ(from_fast, from_full) << input;
}

TEST(FastSteps, EveryByteInHostAndPathGivesWhatTheFullStepsGive) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        for (const std::string& input : {
                 "https://a" + byte + "b.example/",  // inside a label
                 "https://" + byte + ".example/",    // a label's first byte
                 "https://example." + byte + "/",    // the last label's first byte
                 "https://example/a" + byte + "b",   // inside a segment
                 "https://example/x/" + byte + "y",  // a segment's first byte
                 "https://example/" + byte,          // the path's first byte
                 "sc://example/a" + byte + "b",      // a non-special path
             }) {
            expect_same_both_ways(input);
        }
    }
}

TEST(FastSteps, AuthoritiesNearTheFastStepsLimitsGiveWhatTheFullStepsGive) {
    // clang-format off
    for (const char* host : {"EXAMPLE.COM", "a_b-c.d", "xn--nxasmq6b.com", "XN--a.com", "a.xn--b", "a--b.com",
                             "xn-a.com", "a.1", "a.1.", "a.0x1", "a.0x", "1a.com", "a.1a", "a.b1", "1.2.3.4",
                             "0x7f.1", ".", "..", "a.", "a..", "1..", ".1", "a%41.com", "u@a", "[::1]",
                             "b\u00FCcher.de", "a~b", "-", "localhost", "a:8443", "A:8443", "a:", "a:0",
                             "a:443", "a:0443", "a:65535", "a:65536", "a:8x", "a:1:2", "a::", ":80", ":", "a:80@b",
                             "u:p@a:1", "a\\b", "a.b\\c", "a:1\\x", "a-.b-", "a-", "a-b-c.d-e"}) {
        // clang-format on
        for (const char* scheme : {"https://", "wss://", "file://", "sc://"}) {
            expect_same_both_ways(std::string(scheme) + host + "/x");
        }
    }
}

TEST(FastSteps, AuthoritiesAcrossBlockEdgesGiveWhatTheFullStepsGive) {
    for (const char* probe :
         {".xn--a", ".xn--nxasmq6b", "-.-b", ".1", ".1.", ".0x1", "A", "_", "%41", ":8443", ":x", "@h", "]"}) {
        for (size_t offset = 0; offset <= 40; ++offset) {
            const std::string host = std::string(offset, 'h') + probe;
            expect_same_both_ways("https://" + host + "/x");
            expect_same_both_ways("https://" + host);
        }
    }
}

TEST(FastSteps, PathsAcrossBlockEdgesGiveWhatTheFullStepsGive) {
    // Each probe at offsets 0 to 40 of the path, so that it falls on and
    // around the edges at 16 and 32 bytes.
    for (const char* probe : {"/.", "/..", "/./", "/../", "/%2e", "/%2E%2e/", "/.x", "/%20", "/", "//", "\\", " ", "^",
                              "{", "\x7F", "\x80", "%", ".", "a"}) {
        for (size_t offset = 0; offset <= 40; ++offset) {
            const std::string path = std::string(offset, 'p') + probe + "/end";
            expect_same_both_ways("https://example/" + path);
            expect_same_both_ways("sc://example/" + path);
            expect_same_both_ways("https://example/a/b/c/" + path + "?q#f");
        }
    }
}

TEST(FastSteps, QueriesAndFragmentsAcrossBlockEdgesGiveWhatTheFullStepsGive) {
    // The first '#' starts the fragment, and only a '?' before it a query.
    for (const char* tail : {"?q", "#f", "?q#f", "#f?q", "?q?r#f#g", "#", "?", "?#", "#?", "\tx?\ny#\r"}) {
        for (size_t offset = 0; offset <= 40; ++offset) {
            const std::string middle(offset, 'p');
            expect_same_both_ways("https://example/" + middle + tail);
            expect_same_both_ways("sc:" + middle + tail);
            expect_same_both_ways("https://example/" + middle + tail + middle + "?z");
        }
    }
}

}  // namespace

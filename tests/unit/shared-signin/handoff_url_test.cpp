/*
 * Checks the text functions behind the sign-in hand-off address: one cuts an address down to a
 * path on the same host, one percent-encodes a query value, and one puts a ticket and an encoded
 * path into the session address.
 */
#include <shared_signin/handoff_url.h>

#include <gtest/gtest.h>

namespace kavel::signin {
namespace {

// Each result begins with exactly one slash, because a browser reads two as the start of a host
// name. Thus "//evil.example/x" becomes "/evil.example/x", while later double slashes stay.
TEST(HandoffUrl, SafeNextPath) {
    struct Case {
        const char* address;
        const char* next;
    };
    const Case cases[] = {
        {"https://app.kavel.io/app/ventaro-lisk?standalone=1&sv=1.0.0.13",
         "/app/ventaro-lisk?standalone=1&sv=1.0.0.13"},
        {"https://app.kavel.io/a?b=1#c", "/a?b=1#c"},
        {"https://app.kavel.io", "/"},
        {"https://app.kavel.io?b=1", "/?b=1"},
        {"https://app.kavel.io#c", "/#c"},
        {"//evil.example/x", "/evil.example/x"},
        {"https://app.kavel.io///x//y", "/x//y"},
        {"https://app.kavel.io//", "/"},
        {"name/rest?q", "/rest?q"},
        {"word", "/"},
        {"mailto:someone", "/"},
        {"", "/"},
        {" \t\n", "/"},
        {"  https://app.kavel.io/a  \n", "/a"},
        {"\xE3\x80\x80https://h/a\xC2\xA0", "/a"},
        {"https://h/p?u=https://x/y", "/p?u=https://x/y"},
        {"https://h/a/../b\\c%2e", "/a/../b\\c%2e"},
    };
    for (const Case& c : cases) EXPECT_EQ(safe_next_path(c.address), c.next) << c.address;
}

TEST(HandoffUrl, EncodeQueryComponent) {
    struct Case {
        // std::string, unlike a char pointer, keeps the row with a leading NUL at its full three
        // bytes.
        std::string text, encoded;
    };
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {" ", "%20"},
        {"\xC3\xA9", "%C3%A9"},
        {"+/=", "%2B%2F%3D"},
        {"&?#%", "%26%3F%23%25"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"", ""},
        {"/app/ventaro-lisk?standalone=1&sv=1.0.0.13", "%2Fapp%2Fventaro-lisk%3Fstandalone%3D1%26sv%3D1.0.0.13"},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_query_component(c.text), c.encoded) << c.text;
}

TEST(HandoffUrl, SessionUrlHasTicketThenNext) {
    // A bare plus is commonly decoded as a space in a query, so it has to arrive as %2B.
    EXPECT_EQ(session_url("https://app.kavel.localhost:8443", "t+k/1 2", "/app/x?a=1"),
              "https://app.kavel.localhost:8443/api/sso/session?ticket=t%2Bk%2F1%202&next=%2Fapp%2Fx%3Fa%3D1");
}

}  // namespace
}  // namespace kavel::signin

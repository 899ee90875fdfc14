// The sign-in requests against the sample platform over real TLS.
#include <shared_signin/platform_client.h>

#include <gtest/gtest.h>

#include <chrono>

#include "connect_proxy.h"
#include "sample_platform.h"
#include "test_settings.h"

namespace kavel::signin {
namespace {

using nlohmann::json;
using test::platform_fault;
using test::platform_requests;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The sample platform hands out this same access token on redemption and on refresh, so tests
// compare against it directly.
const std::string kAccess = "sample-access-token-0001";
const std::string kRefresh = "sample-refresh-token-0001";

// Gives each test a client for the sample platform and a platform with a clean record.
class PlatformRequests : public ::testing::Test {
protected:
    // Without the reset, requests recorded for an earlier test would be counted by only_request.
    void SetUp() override { test::platform_reset(); }
    std::unique_ptr<HttpClient> client = signin_http_client(test::kTestHosts.platform_base_url);
};

// The one request the platform recorded for `path`.
json only_request(const std::string& path) {
    json all = platform_requests(path);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(all.size(), 1u) << all.dump();
    return all.empty() ? json::object() : all[0];
}

void expect_common_headers(const json& request) {
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["host"], "app.kavel.localhost");
    EXPECT_EQ(request["headers"]["content-type"], "application/json");
    EXPECT_EQ(request["headers"]["user-agent"], "KavelDesktop-Signin/0.1.0");
}

// A reply the platform is told to give instead of its own.
struct FaultCase {
    // Printed when a check fails, since the cases of a table run in one loop and share the same
    // source lines.
    const char* name;
    json fault;                     // path added by the test
    std::optional<NetError> error;  // nullopt: success
};

json answer(int status, const std::string& body, const char* type = "application/json") {
    // A fault is good for one request, matching the loops below, which plant one and then send
    // one. No fault is left over for the next case.
    return {{"status", status}, {"body", body}, {"content_type", type}, {"times", 1}};
}

// The ticket reply followed by blanks up to `size` bytes.
std::string padded_ticket(std::size_t size) {
    std::string text = R"({"ticket":"0123456789abcdef"})";
    // Blanks after a JSON value are legal, so the length alone decides whether the body is
    // accepted. The size must be at least the 29 bytes of the object, or the unsigned subtraction
    // wraps around.
    return text + std::string(size - text.size(), ' ');
}

TEST_F(PlatformRequests, TicketSucceedsWithBearerHeaderAndSortedBody) {
    auto ticket = request_ticket(*client, kAccess);
    ASSERT_TRUE(ticket.ok()) << net_error_word(ticket.error());
    EXPECT_GE(ticket->size(), 16u);
    json request = only_request("/api/sso/ticket");
    expect_common_headers(request);
    EXPECT_EQ(request["headers"]["authorization"], "Bearer " + kAccess);
    // Compared as text and not as parsed JSON, so added spaces or another key order would fail.
    EXPECT_EQ(request["body"], "{\"panel\":\"pemi-desktop\"}");
}

TEST_F(PlatformRequests, TicketReplies) {
    // The status is judged before the body: the 401 row carries a usable ticket and is still
    // refused. 401 and 403 mean refused, other statuses than 200 mean unavailable, and a 200 with
    // an unusable body is a bad reply. The paired rows pin the limits: 15 bytes of ticket fail and
    // 16 pass, kMaxReplyBytes passes and one byte more fails.
    const FaultCase cases[] = {
        {"401", answer(401, "{\"ticket\":\"0123456789abcdef\"}"), NetError::refused},
        {"403", answer(403, "nope", "text/plain"), NetError::refused},
        {"500", answer(500, "{}"), NetError::unavailable},
        {"404", answer(404, "{}"), NetError::unavailable},
        {"302 is not followed", {{"status", 302}, {"times", 1}}, NetError::unavailable},
        {"empty body", answer(200, ""), NetError::bad_reply},
        {"HTML", answer(200, "<html></html>", "text/html"), NetError::bad_reply},
        {"JSON then text", answer(200, "{\"ticket\":\"0123456789abcdef\"} x"), NetError::bad_reply},
        {"ticket of 15 bytes", answer(200, "{\"ticket\":\"0123456789abcde\"}"), NetError::bad_reply},
        {"ticket a number", answer(200, "{\"ticket\":1234567890123456789}"), NetError::bad_reply},
        {"not an object", answer(200, "[\"0123456789abcdef\"]"), NetError::bad_reply},
        {"ticket of 16 bytes", answer(200, " {\"ticket\":\"0123456789abcdef\",\"x\":1}\n"), std::nullopt},
        {"body of exactly 64 KiB", answer(200, padded_ticket(kMaxReplyBytes)), std::nullopt},
        {"body one byte past 64 KiB", answer(200, padded_ticket(kMaxReplyBytes + 1)), NetError::bad_reply},
    };
    for (const FaultCase& c : cases) {
        // The table is const, so the path is added to a copy.
        json fault = c.fault;
        fault["path"] = "/api/sso/ticket";
        platform_fault(fault);
        auto ticket = request_ticket(*client, kAccess);
        // Fatal, because the lines below read either the error or the value, and only the one that
        // is present may be read.
        ASSERT_EQ(ticket.ok(), !c.error.has_value()) << c.name;
        if (c.error)
            EXPECT_EQ(ticket.error(), *c.error) << c.name;
        else
            EXPECT_EQ(*ticket, "0123456789abcdef") << c.name;
    }
}

// No fault is planted here, so the refusal is the sample platform's own check of the token.
TEST_F(PlatformRequests, WrongAccessTokenIsRefused) {
    auto ticket = request_ticket(*client, "not-the-token");
    ASSERT_FALSE(ticket.ok());
    EXPECT_EQ(ticket.error(), NetError::refused);
}

TEST_F(PlatformRequests, TokenThatCannotBeAHeaderIsNeverSent) {
    // A line break would end the header and let the rest of the token pass as a header of its own.
    // The row with a NUL gives its length, or it would shrink to "a".
    for (const std::string& token :
         {kAccess + "\n", kAccess + "\r\nX-Evil: 1", std::string("a\0b", 3), kAccess + "\x7f"}) {
        auto ticket = request_ticket(*client, token);
        ASSERT_FALSE(ticket.ok());
        // Unavailable and not refused: no platform has turned the token down.
        EXPECT_EQ(ticket.error(), NetError::unavailable);
    }
    EXPECT_TRUE(platform_requests().empty());
    (void)request_ticket(*client, kAccess + "\t");  // a tab may be sent
    // Only the token with the tab arrived. Its reply is ignored, as the platform need not accept
    // that token.
    EXPECT_EQ(platform_requests().size(), 1u);
}

TEST_F(PlatformRequests, ClientSessionRedeemsATicket) {
    auto ticket = request_ticket(*client, kAccess);
    ASSERT_TRUE(ticket.ok());
    auto session = redeem_client_session(*client, *ticket);
    ASSERT_TRUE(session.ok()) << net_error_word(session.error());
    EXPECT_EQ(session->user_id, "sample-user-1");
    EXPECT_EQ(session->token, kAccess);
    EXPECT_EQ(session->refresh_token, kRefresh);
    json request = only_request("/api/sso/client-session");
    expect_common_headers(request);
    // The ticket in the body is the only credential of this request; the access token is what it
    // returns.
    EXPECT_FALSE(request["headers"].contains("authorization"));
    EXPECT_EQ(request["body"], json({{"ticket", *ticket}}).dump());

    auto again = redeem_client_session(*client, *ticket);  // tickets are single-use
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), NetError::refused);
}

TEST_F(PlatformRequests, ClientSessionReplies) {
    // The fields must be present and be strings. An empty user id is turned down, yet an empty
    // refreshToken passes.
    const FaultCase cases[] = {
        {"user id empty", answer(200, R"({"user":{"id":""},"token":"t","refreshToken":"r"})"), NetError::bad_reply},
        {"user id a number", answer(200, R"({"user":{"id":7},"token":"t","refreshToken":"r"})"), NetError::bad_reply},
        {"user not an object", answer(200, R"({"user":"u","token":"t","refreshToken":"r"})"), NetError::bad_reply},
        {"token missing", answer(200, R"({"user":{"id":"u"},"refreshToken":"r"})"), NetError::bad_reply},
        {"refreshToken null", answer(200, R"({"user":{"id":"u"},"token":"t","refreshToken":null})"),
         NetError::bad_reply},
        {"500", answer(500, "{}"), NetError::unavailable},
        {"403", answer(403, "{}"), NetError::refused},
        {"empty refreshToken accepted", answer(200, R"({"user":{"id":"u"},"token":"t","refreshToken":""})"),
         std::nullopt},
    };
    for (const FaultCase& c : cases) {
        json fault = c.fault;
        fault["path"] = "/api/sso/client-session";
        platform_fault(fault);
        // The planted fault answers in place of the platform, so this ticket need not be one it
        // has issued.
        auto session = redeem_client_session(*client, "0123456789abcdef");
        ASSERT_EQ(session.ok(), !c.error.has_value()) << c.name;
        if (c.error)
            EXPECT_EQ(session.error(), *c.error) << c.name;
        else
            EXPECT_EQ(session->user_id, "u") << c.name;
    }
}

// The access token stays the same at the sample platform, but the refresh token changes and the
// old one stops working. A caller that failed to store the new one could not refresh again.
TEST_F(PlatformRequests, RefreshRotatesTheToken) {
    auto tokens = refresh_session(*client, kRefresh);
    ASSERT_TRUE(tokens.ok()) << net_error_word(tokens.error());
    EXPECT_EQ(tokens->access_token, kAccess);
    EXPECT_NE(tokens->refresh_token, kRefresh);
    json request = only_request("/api/auth/refresh");
    expect_common_headers(request);
    EXPECT_EQ(request["body"], "{\"refreshToken\":\"" + kRefresh + "\"}");
    EXPECT_EQ(refresh_session(*client, kRefresh).error(), NetError::refused) << "the old one is spent";
}

TEST_F(PlatformRequests, RefreshReplies) {
    // Presence and type are checked here, not content: two empty strings pass, while a missing
    // token or a number does not.
    const FaultCase cases[] = {
        {"both empty accepted", answer(200, R"({"token":"","refreshToken":""})"), std::nullopt},
        {"token missing", answer(200, R"({"refreshToken":"r"})"), NetError::bad_reply},
        {"refreshToken a number", answer(200, R"({"token":"t","refreshToken":1})"), NetError::bad_reply},
        {"bad JSON", answer(200, R"({"token":"t",)"), NetError::bad_reply},
        {"401", answer(401, ""), NetError::refused},
        {"503", answer(503, ""), NetError::unavailable},
    };
    for (const FaultCase& c : cases) {
        json fault = c.fault;
        fault["path"] = "/api/auth/refresh";
        platform_fault(fault);
        auto tokens = refresh_session(*client, kRefresh);
        ASSERT_EQ(tokens.ok(), !c.error.has_value()) << c.name;
        if (c.error) {
            EXPECT_EQ(tokens.error(), *c.error) << c.name;
        }
    }
}

TEST_F(PlatformRequests, LogoutBodyIsInKeyOrder) {
    send_logout(*client, kRefresh);
    // The platform's record is read straight away, so the request must have arrived by the time
    // send_logout returns.
    json request = only_request("/api/auth/logout");
    expect_common_headers(request);
    EXPECT_EQ(request["body"], "{\"everywhere\":true,\"refreshToken\":\"" + kRefresh + "\"}");
    // The keys are given in the reverse order on purpose. The default nlohmann object keeps its
    // keys sorted, so "everywhere" comes out first.
    EXPECT_EQ(request_body({{"refreshToken", "r"}, {"everywhere", true}}),
              "{\"everywhere\":true,\"refreshToken\":\"r\"}");
}

TEST_F(PlatformRequests, SlowReplyTimesOutAsUnavailable) {
    // The 10 s delay lies beyond the 8 to 9 s window checked below, so a call that returns within
    // it has given up by itself and not received the late reply.
    platform_fault({{"path", "/api/auth/refresh"}, {"delay_ms", 10000}, {"times", 1}});
    auto start = Clock::now();
    auto tokens = refresh_session(*client, kRefresh);
    auto waited = Clock::now() - start;
    ASSERT_FALSE(tokens.ok());
    EXPECT_EQ(tokens.error(), NetError::unavailable);
    EXPECT_GE(waited, 8s);
    EXPECT_LT(waited, 9s);
}

// A body that keeps coming is not read past the cap: the request ends there,
// without waiting for the rest.
TEST_F(PlatformRequests, LongBodyEndsTheReadAtTheCap) {
    // Half of 1 MiB is 512 KiB, already well past the 64 KiB cap, so the client has enough to
    // reject the body before the 20 s stall begins.
    platform_fault({{"path", "/api/sso/ticket"},
                    {"status", 200},
                    {"body", padded_ticket(std::size_t{1024} * 1024)},  // half of it at once, the rest after the stall
                    {"body_stall_ms", 20000},
                    {"times", 1}});
    auto start = Clock::now();
    auto ticket = request_ticket(*client, kAccess);
    auto waited = Clock::now() - start;
    ASSERT_FALSE(ticket.ok());
    // Reported as a bad reply and not as unavailable: the platform did answer, with more than is
    // accepted.
    EXPECT_EQ(ticket.error(), NetError::bad_reply);
    EXPECT_LT(waited, 8s) << "neither the stall nor the body's time-out was waited for";
}

TEST_F(PlatformRequests, UnreachableHostIsUnavailable) {
    // Nothing is expected to listen on port 1 of the loopback address, so this fails at the
    // connection, before any TLS. The second host below gets as far as the certificate.
    auto nowhere = signin_http_client("https://127.0.0.1:1");
    EXPECT_EQ(request_ticket(*nowhere, kAccess).error(), NetError::unavailable);
    // A name the certificate does not hold: a real TLS failure.
    auto wrong_name = signin_http_client("https://wrong.localhost:8443");
    EXPECT_EQ(request_ticket(*wrong_name, kAccess).error(), NetError::unavailable);
}

// Only the platform's own answer counts: a proxy's answer to CONNECT is never
// the request's status, and a tunnel that is refused or carries nothing is unavailable.
TEST_F(PlatformRequests, BehindAProxyOnlyThePlatformsAnswerCounts) {
    using test::ProxyMode;
    struct Case {
        const char* name;
        ProxyMode mode;
        json fault;  // for the ticket request at the platform; null: none
        std::optional<NetError> error;
    };
    const Case cases[] = {
        {"CONNECT answered 403", ProxyMode::forbidden, nullptr, NetError::unavailable},
        {"CONNECT answered 407", ProxyMode::wants_credentials, nullptr, NetError::unavailable},
        {"CONNECT answered 200, then silence", ProxyMode::silent_tunnel, nullptr, NetError::unavailable},
        {"the tunnel reaches the platform", ProxyMode::tunnel, nullptr, std::nullopt},
        {"the platform refuses through the tunnel", ProxyMode::tunnel, answer(401, "{}"), NetError::refused},
        {"the platform's 500 through the tunnel", ProxyMode::tunnel, answer(500, "{}"), NetError::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture resets once per test, but this loop runs several scenarios, so each starts
        // with a clean platform.
        test::platform_reset();
        if (!c.fault.is_null()) {
            json fault = c.fault;
            fault["path"] = "/api/sso/ticket";
            platform_fault(fault);
        }
        test::ConnectProxy proxy(c.mode);
        // A client of its own for each case keeps a connection opened through an earlier proxy
        // from being reused.
        auto fresh = signin_http_client(test::kTestHosts.platform_base_url);
        auto ticket = test::behind(proxy, [&] { return request_ticket(*fresh, kAccess); });
        // Exactly one CONNECT, naming host and port, proves that the request went by way of the
        // proxy and was not tried a second time.
        EXPECT_EQ(proxy.targets(), std::vector<std::string>{"app.kavel.localhost:8443"});
        ASSERT_EQ(ticket.ok(), !c.error.has_value());
        if (c.error) {
            // A 403 from the proxy must not show up as refused, which would look like the platform
            // rejecting the token.
            EXPECT_EQ(ticket.error(), *c.error) << net_error_word(ticket.error());
        }
    }
}

}  // namespace
}  // namespace kavel::signin

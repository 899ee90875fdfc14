// The start-up decision against a real gnome-keyring and the sample
// platform (Keyring*), and on a bus without a Secret Service (NoProvider*).
#include "signin/start_decision.h"

#include <shared_signin/device_lock.h>
#include <shared_signin/signin_error.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "connect_proxy.h"
#include "locked_keyring.h"
#include "signin/signout_watch.h"
#include "signin_fixture.h"

namespace kavel::shell::test {
namespace {

const std::string kPanel = "https://app.kavel.localhost:8443/app/ventaro-lisk?standalone=1&sv=1.0.0.13";
const std::string kHandOff = "https://app.kavel.localhost:8443/api/sso/session?ticket=";

class KeyringStartDecision : public SigninFixture {
protected:
    StartDecision decide(const std::string& start = kPanel) {
        last_seen_signout = 0;
        StartDecision decision = decide_start(context, start);
        EXPECT_FALSE(lock_exists()) << "the lock is released";
        return decision;
    }
    void expect_fallback(const StartDecision& d, const char* word, const std::string& start = kPanel) {
        EXPECT_EQ(d.load_address, start);
        EXPECT_EQ(start_log_message(d), std::string("start: own sign-in (") + word + ")");
    }
};

TEST_F(KeyringStartDecision, StoredRecordBecomesATicketHandOffToTheStartPath) {
    store_record();
    StartDecision d = decide();
    ASSERT_FALSE(d.fallback) << own_signin_reason_word(*d.fallback);
    EXPECT_EQ(start_log_message(d), "start: shared session \xE2\x86\x92 ticket hand-off");
    ASSERT_TRUE(d.load_address.starts_with(kHandOff)) << d.load_address;
    EXPECT_TRUE(d.load_address.ends_with("&next=%2Fapp%2Fventaro-lisk%3Fstandalone%3D1%26sv%3D1.0.0.13"));

    // The refresh rotated the stored token; the ticket came from the new access token.
    json refresh = platform_requests("/api/auth/refresh");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(json::parse(refresh[0]["body"].get<std::string>())["refreshToken"], kRefresh);
    std::string rotated = stored_refresh_token();
    EXPECT_FALSE(rotated.empty());
    EXPECT_NE(rotated, kRefresh);
    EXPECT_EQ(platform_control("POST", "/__control/user", json::object())["refresh_token"], rotated);
    json ticket = platform_requests("/api/sso/ticket");
    ASSERT_EQ(ticket.size(), 1u);
    EXPECT_EQ(ticket[0]["headers"]["authorization"], "Bearer " + kAccess);
    // Nothing leaks the old token into the hand-off.
    EXPECT_EQ(d.load_address.find(kRefresh), std::string::npos);
}

TEST_F(KeyringStartDecision, HandOffLeadsOnToAnotherStartAddressPathQueryAndFragment) {
    store_record();
    StartDecision d = decide("https://APP.kavel.localhost:8443/app/ventaro-lisk/deep?x=1#frag");
    ASSERT_FALSE(d.fallback);
    EXPECT_TRUE(d.load_address.ends_with("&next=%2Fapp%2Fventaro-lisk%2Fdeep%3Fx%3D1%23frag")) << d.load_address;
}

TEST_F(KeyringStartDecision, NoUsableRecordFallsBackAndLeavesTheStoreAlone) {
    struct Case {
        const char* name;
        std::string stored;  // "" stores nothing
    } cases[] = {
        {"no item", ""},
        {"not JSON", "not json at all"},
        {"15-byte refresh token",
         R"({"v":1,"user_id":"sample-user-1","refresh_token":"abcdefghijklmno","updated_at":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)signin::delete_shared_record(context);
        if (!c.stored.empty()) store_text(c.stored);
        expect_fallback(decide(), "no-record");
        EXPECT_EQ(stored_text(), c.stored);
        EXPECT_EQ(request_count("/api/auth/refresh"), 0u);
    }
}

TEST_F(KeyringStartDecision, MarkerIsRecordedAsSeenWhateverTheOutcome) {
    write_marker("1700000000123\n");
    expect_fallback(decide(), "no-record");
    EXPECT_EQ(last_seen_signout.load(), 1700000000123);

    // Even when the lock is never taken and nothing is read.
    store_record();
    plant_fresh_lock();
    write_marker("-5\n");
    last_seen_signout = 99;
    StartDecision busy = decide_start(context, kPanel);
    expect_fallback(busy, "busy");
    EXPECT_EQ(last_seen_signout.load(), -5);
    EXPECT_EQ(stored_refresh_token(), kRefresh);
    EXPECT_EQ(request_count("/api/auth/refresh"), 0u);
    EXPECT_TRUE(lock_exists()) << "someone else's lock is left alone";
}

TEST_F(KeyringStartDecision, PlatformFailuresKeepOrDeleteTheRecordByStage) {
    const std::string bad_token_reply = R"({"token":"sample-access-token-0001","refreshToken":"has a space in it ok"})";
    struct Case {
        const char* name;
        std::string path;
        json fault;
        const char* word;
        const char* record_after;  // "old", "rotated" or "none"
    } cases[] = {
        {"refresh refused", "/api/auth/refresh", {{"status", 401}}, "refused", "none"},
        {"refresh forbidden", "/api/auth/refresh", {{"status", 403}}, "refused", "none"},
        {"refresh 500", "/api/auth/refresh", {{"status", 500}}, "offline", "old"},
        {"refresh lacks refreshToken",
         "/api/auth/refresh",
         {{"status", 200}, {"body", R"({"token":"x"})"}, {"content_type", "application/json"}},
         "offline",
         "old"},
        {"rotated token breaks the rules",
         "/api/auth/refresh",
         {{"status", 200}, {"body", bad_token_reply}, {"content_type", "application/json"}},
         "no-vault",
         "old"},
        {"ticket forbidden", "/api/sso/ticket", {{"status", 403}}, "refused", "none"},
        {"ticket 502", "/api/sso/ticket", {{"status", 502}}, "offline", "rotated"},
        {"ticket unreadable", "/api/sso/ticket", {{"status", 200}, {"body", "<html>"}}, "offline", "rotated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform_reset();
        store_record();
        fault(c.path, c.fault);
        expect_fallback(decide(), c.word);
        std::string after = stored_refresh_token();
        std::string expected = c.record_after;
        if (expected == "old") {
            EXPECT_EQ(after, kRefresh);
        } else if (expected == "none") {
            EXPECT_EQ(stored_text(), "");
        } else {
            EXPECT_FALSE(after.empty());
            EXPECT_NE(after, kRefresh);
        }
    }
}

// A proxy's refusal is not the platform's: the record stays for the next start.
TEST_F(KeyringStartDecision, ProxyThatRefusesTheTunnelKeepsTheRecord) {
    using signin::test::ProxyMode;
    const struct {
        const char* name;
        ProxyMode mode;
    } cases[] = {{"CONNECT answered 403", ProxyMode::forbidden},
                 {"CONNECT answered 407", ProxyMode::wants_credentials}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_reset();
        store_record();
        signin::test::ConnectProxy proxy(c.mode);
        StartDecision d = signin::test::behind(proxy, [&] { return decide(); });
        EXPECT_FALSE(proxy.targets().empty()) << "the refresh went to the proxy";
        expect_fallback(d, "offline");
        EXPECT_EQ(stored_refresh_token(), kRefresh);
        EXPECT_EQ(request_count("/api/auth/refresh"), 0u);
    }
}

// The unlock prompt waits for the user, so it is asked for before the lock
// is tried; here none can open, which refuses it at once.
TEST_F(KeyringStartDecision, LockedStoreThatStaysLockedIsNoVaultBeforeTheLock) {
    store_record();
    {
        signin::test::LockedKeyring locked;
        expect_fallback(decide(), "no-vault");
        EXPECT_FALSE(std::filesystem::exists(context.dir)) << "the lock was never tried";
    }
    EXPECT_EQ(stored_refresh_token(), kRefresh);
    EXPECT_EQ(request_count("/api/auth/refresh"), 0u);
}

// Refresh and ticket each slowed to within their time-outs hold the lock
// past the stale age; the holder keeps its file fresh, so a peer that tries
// all the while never gets in.
TEST_F(KeyringStartDecision, HolderKeptPastTheStaleAgeBySlowRequestsIsNotTakenOver) {
    store_record();
    fault("/api/auth/refresh", {{"delay_ms", 7000}, {"body_stall_ms", 6000}});
    fault("/api/sso/ticket", {{"delay_ms", 7000}, {"body_stall_ms", 5000}});
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> done{false};
    int attempts = 0;
    std::vector<Clock::time_point> taken;  // a take after the holder's release is fair
    std::thread peer([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (!std::filesystem::exists(lock_path())) continue;  // not taken yet, or released
            ++attempts;
            if (signin::acquire_device_lock(context.dir, std::chrono::nanoseconds(0))) taken.push_back(Clock::now());
        }
    });
    auto started = Clock::now();
    StartDecision d = decide();
    auto finished = Clock::now();
    done = true;
    peer.join();
    ASSERT_GT(finished - started, signin::kStaleLockAge + std::chrono::seconds(4))
        << "the premise: held well past the stale age";
    EXPECT_FALSE(d.fallback) << own_signin_reason_word(*d.fallback);
    EXPECT_GT(attempts, 80);
    for (auto when : taken) EXPECT_GT(when, finished - std::chrono::milliseconds(500)) << "taken over while held";
}

TEST(NoProviderStartDecision, StoreThatCannotBeReadIsNoVault) {
    signin::test::TempDir tmp;
    signin::SigninContext context = signin::make_signin_context(kTestHosts, tmp / "sign");
    StartDecision d = decide_start(context, kPanel);
    EXPECT_EQ(d.load_address, kPanel);
    EXPECT_EQ(start_log_message(d), "start: own sign-in (no-vault)");
    EXPECT_FALSE(std::filesystem::exists(tmp / "sign/device.lock"));
}

}  // namespace
}  // namespace kavel::shell::test

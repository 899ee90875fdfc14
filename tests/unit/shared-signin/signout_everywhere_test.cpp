// sign_out_everywhere with a real gnome-keyring and the sample platform
// (KeyringSignOut.*), and on a bus without a provider (NoProviderSignOut.*).
#include <shared_signin/signout_everywhere.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <shared_signin/clock.h>
#include <shared_signin/device_lock.h>
#include <shared_signin/signout_marker.h>
#include "locked_keyring.h"
#include "sample_platform.h"
#include "temp_dir.h"
#include "test_settings.h"

namespace kavel::signin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::TempDir;

const std::string kRefresh = "sample-refresh-token-0001";

// Needs a working keyring and the running sample platform. Both outlive a single test, so SetUp
// resets them, while the directory belongs to one test object.
class KeyringSignOut : public ::testing::Test {
protected:
    void SetUp() override {
        test::platform_reset();
        // Deleting when nothing is stored must count as success, or a test that starts on an empty
        // keyring would fail here.
        ASSERT_TRUE(delete_shared_record(context).ok());
    }
    // Takes any text, so a test can also plant something that is not a valid record.
    void store(const std::string& text) { ASSERT_TRUE(store_shared_record(context, text).ok()); }
    void store_valid() { store(shared_record_to_json(*make_shared_record("sample-user-1", kRefresh))); }
    // Asks the credential store directly and does not parse the secret, so invalid text counts as
    // existing too.
    bool item_exists() {
        auto entry = open_credential_entry(context.names);
        auto secret = entry->read_secret();
        return secret.ok() && secret->has_value();
    }

    // tmp must stay above context: members are initialised in declaration order and context takes
    // its path from tmp. The sign directory itself is not made here, so tests that write a marker
    // first create it.
    TempDir tmp;
    SigninContext context = make_signin_context(test::kTestHosts, tmp / "sign");
};

TEST_F(KeyringSignOut, ValidRecordIsRevokedDeletedAndMarkerAdvanced) {
    store_valid();
    // There is no earlier marker here, so the new value is the current time and must lie between
    // two clock readings.
    std::int64_t before = now_millis();
    auto result = sign_out_everywhere(context);
    ASSERT_TRUE(result.ok()) << result.error().word();
    EXPECT_TRUE(*result);
    json logout = test::platform_requests("/api/auth/logout");
    ASSERT_EQ(logout.size(), 1u);
    // Compared as text, so the order of the members matters as well.
    EXPECT_EQ(logout[0]["body"], "{\"everywhere\":true,\"refreshToken\":\"" + kRefresh + "\"}");
    EXPECT_FALSE(item_exists());
    EXPECT_GE(read_signed_out_at(context.dir), before);
    EXPECT_LE(read_signed_out_at(context.dir), now_millis());
    EXPECT_FALSE(std::filesystem::exists(context.dir + "/device.lock"));
}

TEST_F(KeyringSignOut, NoRecordStillAdvancesTheMarker) {
    auto result = sign_out_everywhere(context);
    ASSERT_TRUE(result.ok());
    // False says that there was no valid record to sign out; the call itself still succeeded.
    EXPECT_FALSE(*result);
    EXPECT_TRUE(test::platform_requests().empty()) << "nothing to revoke";
    std::ifstream in(context.dir + "/signed-out-at");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NEAR(static_cast<double>(std::stoll(text)), static_cast<double>(now_millis()), 5000.0);
}

TEST_F(KeyringSignOut, InvalidStoredTextIsDeleted) {
    store("{not json");
    auto result = sign_out_everywhere(context);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(*result);
    EXPECT_FALSE(item_exists());
}

TEST_F(KeyringSignOut, MarkerAlwaysGrows) {
    std::filesystem::create_directories(context.dir);
    // One hour ahead. The marker takes the larger of the clock and the old value plus one, so it
    // moves to ahead + 1 and then ahead + 2 instead of dropping back to local time.
    std::int64_t ahead = now_millis() + 3'600'000;  // another machine's clock
    ASSERT_TRUE(write_signed_out_at(context.dir, ahead));
    ASSERT_TRUE(sign_out_everywhere(context).ok());
    EXPECT_EQ(read_signed_out_at(context.dir), ahead + 1);
    ASSERT_TRUE(sign_out_everywhere(context).ok());  // within the same millisecond or not
    EXPECT_EQ(read_signed_out_at(context.dir), ahead + 2);
}

TEST_F(KeyringSignOut, LogoutFailureDoesNotStopTheSignOut) {
    struct Case {
        const char* name;
        std::string base_url;
        json fault;
    };
    const Case cases[] = {
        {"platform answers 500",
         test::kTestHosts.platform_base_url,
         {{"path", "/api/auth/logout"}, {"status", 500}, {"times", 1}}},
        {"platform unreachable", "https://127.0.0.1:1", nullptr},
    };
    for (const Case& c : cases) {
        // The sign-out of the previous pass deleted the record, so each pass stores it again.
        store_valid();
        if (!c.fault.is_null()) test::platform_fault(c.fault);
        context.client = signin_http_client(c.base_url);
        auto result = sign_out_everywhere(context);
        // Revoking at the platform is best effort: when it fails the result is still ok and true,
        // and the local record is gone.
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_TRUE(*result) << c.name;
        EXPECT_FALSE(item_exists()) << c.name;
    }
}

// The logout's reply is discarded unread: a body that never ends keeps
// neither the caller nor the device lock waiting for the request time-out.
TEST_F(KeyringSignOut, LogoutReplyBodyIsNotAwaited) {
    store_valid();
    // The stall outlasts the 8 s request time-out, so a sign-out that read the body would take
    // about 8 s and miss the 4 s limit below.
    test::platform_fault({{"path", "/api/auth/logout"}, {"body_stall_ms", 30000}, {"times", 1}});
    auto started = std::chrono::steady_clock::now();
    auto result = sign_out_everywhere(context);
    auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(*result);
    // The request did arrive, so the quick return does not come from skipping the logout.
    EXPECT_EQ(test::platform_requests("/api/auth/logout").size(), 1u);
    EXPECT_FALSE(item_exists());
    EXPECT_LT(waited, 4s) << "reading the body would have taken the 8 s request time-out";
}

TEST_F(KeyringSignOut, HeldLockIsBusyAndChangesNothing) {
    store_valid();
    // Held until the test ends and by this same process, so the lock must also exclude a second
    // attempt within one process.
    auto holder = acquire_device_lock(context.dir, 0ns);
    ASSERT_TRUE(holder.ok());
    // 77 is far below any current time in milliseconds, so a marker still at 77 shows that the
    // sign-out wrote nothing.
    ASSERT_TRUE(write_signed_out_at(context.dir, 77));
    context.lock_timeout = 300ms;
    auto result = sign_out_everywhere(context);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().word(), "busy");
    EXPECT_TRUE(item_exists());
    EXPECT_EQ(read_signed_out_at(context.dir), 77);
    EXPECT_TRUE(test::platform_requests().empty());
}

// The unlock is asked for before the lock, and here no prompt can open.
TEST_F(KeyringSignOut, LockedStoreThatStaysLockedIsNoVaultAndChangesNothing) {
    store_valid();
    std::filesystem::create_directories(context.dir);
    ASSERT_TRUE(write_signed_out_at(context.dir, 77));
    {
        // This guard's block ends before item_exists() below, which has to read the secret again.
        test::LockedKeyring locked;
        auto result = sign_out_everywhere(context);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().word(), "no-vault");
    }
    EXPECT_TRUE(item_exists());
    EXPECT_EQ(read_signed_out_at(context.dir), 77);
    EXPECT_TRUE(test::platform_requests().empty());
    EXPECT_FALSE(std::filesystem::exists(context.dir + "/device.lock"));
}

TEST_F(KeyringSignOut, RemovedDirectoryIsMadeAgain) {
    std::filesystem::create_directories(context.dir);
    std::filesystem::remove_all(context.dir);
    ASSERT_TRUE(sign_out_everywhere(context).ok());
    // A missing marker reads as 0, so a positive value proves that the directory and the file were
    // made again.
    EXPECT_GT(read_signed_out_at(context.dir), 0);
}

// Uses no fixture, because SetUp expects a credential store that answers.
TEST(NoProviderSignOut, NoVaultAndMarkerUntouched) {
    TempDir tmp;
    SigninContext context = make_signin_context(test::kTestHosts, tmp / "sign");
    std::filesystem::create_directories(context.dir);
    ASSERT_TRUE(write_signed_out_at(context.dir, 77));
    auto result = sign_out_everywhere(context);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().word(), "no-vault");
    EXPECT_EQ(read_signed_out_at(context.dir), 77);
    EXPECT_FALSE(std::filesystem::exists(context.dir + "/device.lock"));
}

TEST(SigninErrorWords, Table) {
    EXPECT_EQ(SigninError::busy().word(), "busy");
    EXPECT_EQ(SigninError::refused().word(), "refused");
    EXPECT_EQ(SigninError::no_vault().word(), "no-vault");
    // message() passes its text through unchanged as the word.
    for (const char* text : {"unavailable", "bad-reply", "bad-token", "bad-ticket"})
        EXPECT_EQ(SigninError::message(text).word(), text);
}

}  // namespace
}  // namespace kavel::signin

// The mint and adopt operations behind the page's commands, against a real
// gnome-keyring and the sample platform.
#include "signin/signin_workers.h"

#include <shared_signin/platform_client.h>

#include "locked_keyring.h"
#include "signin_fixture.h"

namespace kavel::shell::test {
namespace {

class KeyringWorkers : public SigninFixture {
protected:
    // The word of a failure, or "true"/"false".
    static std::string word(const kavel::Result<bool, signin::SigninError>& r) {
        return r ? (*r ? "true" : "false") : r.error().word();
    }
    std::string fresh_ticket() {
        auto client = signin::signin_http_client(kTestHosts.platform_base_url);
        auto ticket = signin::request_ticket(*client, kAccess);
        return ticket ? *ticket : "";
    }
};

TEST_F(KeyringWorkers, MintStoresTheRedeemedSessionAsTheSharedRecord) {
    EXPECT_EQ(word(mint_shared_record(context, kAccess)), "true");
    auto record = signin::parse_shared_record(stored_text());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->user_id, kUser);
    EXPECT_EQ(record->refresh_token, kRefresh);
    EXPECT_EQ(request_count("/api/sso/ticket"), 1u);
    EXPECT_EQ(request_count("/api/sso/client-session"), 1u);
    EXPECT_FALSE(lock_exists());
}

TEST_F(KeyringWorkers, AdoptRedeemsThePagesTicketWithoutAskingForOne) {
    std::string ticket = fresh_ticket();
    ASSERT_FALSE(ticket.empty());
    std::size_t tickets_before = request_count("/api/sso/ticket");
    EXPECT_EQ(word(adopt_shared_record(context, ticket)), "true");
    EXPECT_EQ(stored_refresh_token(), kRefresh);
    EXPECT_EQ(request_count("/api/sso/ticket"), tickets_before);
    // A ticket is used up: the second try is refused and the record stays.
    EXPECT_EQ(word(adopt_shared_record(context, ticket)), "refused");
    EXPECT_EQ(stored_refresh_token(), kRefresh);
}

TEST_F(KeyringWorkers, BlankArgumentsAreRefusedBeforeTheLock) {
    for (const char* blank : {"", " ", "\t\n", "\xE3\x80\x80"}) {
        SCOPED_TRACE(blank);
        EXPECT_EQ(word(mint_shared_record(context, blank)), "bad-token");
        EXPECT_EQ(word(adopt_shared_record(context, blank)), "bad-ticket");
        EXPECT_FALSE(std::filesystem::exists(context.dir)) << "no lock was tried";
    }
    EXPECT_EQ(request_count(""), 0u);
}

TEST_F(KeyringWorkers, FailuresMapToTheirWordsAndLeaveTheStoreAsItWas) {
    struct Case {
        const char* name;
        std::string path;
        json fault;
        const char* word;
    } cases[] = {
        {"ticket refused", "/api/sso/ticket", {{"status", 401}}, "refused"},
        {"ticket 500", "/api/sso/ticket", {{"status", 500}}, "unavailable"},
        {"ticket reply without ticket",
         "/api/sso/ticket",
         {{"status", 200}, {"body", "{}"}, {"content_type", "application/json"}},
         "bad-reply"},
        {"session refused", "/api/sso/client-session", {{"status", 403}}, "refused"},
        {"session 503", "/api/sso/client-session", {{"status", 503}}, "unavailable"},
        {"session not JSON", "/api/sso/client-session", {{"status", 200}, {"body", "nope"}}, "bad-reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform_reset();
        store_record("stored-before-0000000");
        fault(c.path, c.fault);
        EXPECT_EQ(word(mint_shared_record(context, kAccess)), c.word);
        EXPECT_EQ(stored_refresh_token(), "stored-before-0000000");
        EXPECT_FALSE(lock_exists());
    }
}

TEST_F(KeyringWorkers, SessionThatBreaksTheRecordRulesIsNoVault) {
    platform_control("POST", "/__control/user", {{"refresh_token", "fifteen-bytes-x"}});
    EXPECT_EQ(word(mint_shared_record(context, kAccess)), "no-vault");
    EXPECT_EQ(stored_text(), "");
}

TEST_F(KeyringWorkers, LockHeldElsewhereIsBusyAfterTheTimeout) {
    plant_fresh_lock();
    EXPECT_EQ(word(mint_shared_record(context, kAccess)), "busy");
    EXPECT_EQ(request_count(""), 0u);
    EXPECT_TRUE(lock_exists());
}

// The unlock is asked for before the lock and the platform; here no prompt
// can open, which refuses it at once.
TEST_F(KeyringWorkers, LockedStoreThatStaysLockedIsNoVaultBeforeTheLockAndThePlatform) {
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "a record stored" : "nothing stored: the collection is needed");
        (void)signin::delete_shared_record(context);
        if (stored) store_record("stored-before-0000000");
        {
            signin::test::LockedKeyring locked;
            EXPECT_EQ(word(mint_shared_record(context, kAccess)), "no-vault");
            EXPECT_EQ(word(adopt_shared_record(context, "0123456789abcdef")), "no-vault");
        }
        EXPECT_FALSE(std::filesystem::exists(context.dir)) << "the lock was never tried";
        EXPECT_EQ(request_count(""), 0u);
        EXPECT_EQ(stored_refresh_token(), stored ? "stored-before-0000000" : "");
    }
}

TEST(NoProviderWorkers, StoringWithoutAStoreIsNoVault) {
    signin::test::platform_reset();
    signin::test::TempDir tmp;
    signin::SigninContext context = signin::make_signin_context(kTestHosts, tmp / "sign");
    auto result = mint_shared_record(context, kAccess);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().word(), "no-vault");
}

}  // namespace
}  // namespace kavel::shell::test

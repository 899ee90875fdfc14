// Run through the secret-service fixture scripts (see CMakeLists.txt):
// KeyringStore.* on a real gnome-keyring, NoProvider.* on a bus without a
// Secret Service, PlainProvider.* on a provider that only offers "plain".
#include <shared_signin/credential_store.h>

#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <shared_signin/signin_context.h>

#include "locked_keyring.h"

namespace kavel::signin {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kToken = "refresh-token-0123456789";

SigninContext test_context() {
    SigninContext context;
    context.names = credential_names("kavel.localhost");
    return context;
}

std::string valid_json(const char* user = "u_42") { return shared_record_to_json(*make_shared_record(user, kToken)); }

// Every item carrying the three lookup attributes, with all its attributes.
struct StoredItem {
    std::string label, secret;
    std::map<std::string, std::string> attributes;
};
std::vector<StoredItem> stored_items(const CredentialNames& names) {
    GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(query, (gpointer) "service", (gpointer)names.service.c_str());
    g_hash_table_insert(query, (gpointer) "username", (gpointer)names.username.c_str());
    g_hash_table_insert(query, (gpointer) "target", (gpointer) "default");
    GList* found = secret_service_search_sync(
        nullptr, nullptr, query, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, nullptr);
    g_hash_table_unref(query);
    std::vector<StoredItem> out;
    for (GList* l = found; l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        StoredItem s;
        gchar* label = secret_item_get_label(item);
        s.label = label;
        g_free(label);
        if (SecretValue* value = secret_item_get_secret(item)) {
            s.secret = secret_value_get_text(value);
            EXPECT_STREQ(secret_value_get_content_type(value), "text/plain");
            secret_value_unref(value);
        }
        GHashTable* attrs = secret_item_get_attributes(item);
        GHashTableIter it;
        gpointer k, v;
        g_hash_table_iter_init(&it, attrs);
        while (g_hash_table_iter_next(&it, &k, &v)) s.attributes[(char*)k] = (char*)v;
        // gnome-keyring now and then reports its generic schema on an item
        // created without one; it is the provider's, not ours.
        if (auto schema = s.attributes.find("xdg:schema");
            schema != s.attributes.end() && schema->second == "org.freedesktop.Secret.Generic")
            s.attributes.erase(schema);
        g_hash_table_unref(attrs);
        out.push_back(std::move(s));
    }
    g_list_free_full(found, g_object_unref);
    return out;
}

TEST(CredentialNamesTest, ServiceFromDomain) {
    EXPECT_EQ(credential_service("kavel.io"), "io.kavel.desktop.signin");
    EXPECT_EQ(credential_service("kavel.localhost"), "localhost.kavel.desktop.signin");
    EXPECT_EQ(credential_service("a.b.c"), "c.b.a.desktop.signin");
    auto names = credential_names("kavel.io");
    EXPECT_EQ(names.username, "shared");
    EXPECT_EQ(credential_label(names), "shared@io.kavel.desktop.signin:default (kavel-shared-signin 0.1.0)");
}

// Every test starts from an empty store, whichever ran before it.
class KeyringStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(delete_shared_record(context).ok()); }
    void TearDown() override { (void)delete_shared_record(context); }
    SigninContext context = test_context();
};

// Writes the item the way another client of the store would: secret-tool,
// with an "application" of its own.
void store_as_peer(const CredentialNames& names, const std::string& text,
                   const std::string& application = "peer-standalone") {
    std::string command = "secret-tool store --label='peer standalone' service " + names.service + " username " +
                          names.username + " target default application " + application;
    FILE* tool = ::popen(command.c_str(), "w");
    ASSERT_NE(tool, nullptr);
    std::fputs(text.c_str(), tool);
    ASSERT_EQ(::pclose(tool), 0);
}

TEST_F(KeyringStore, StoreReadReplaceDelete) {
    auto none = read_shared_record(context);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(none->has_value());
    ASSERT_TRUE(delete_shared_record(context).ok());  // nothing there: still success

    ASSERT_TRUE(store_shared_record(context, valid_json("first")).ok());
    auto items = stored_items(context.names);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, credential_label(context.names));
    EXPECT_EQ(items[0].attributes, (std::map<std::string, std::string>{{"service", "localhost.kavel.desktop.signin"},
                                                                       {"username", "shared"},
                                                                       {"target", "default"},
                                                                       {"application", "kavel-shared-signin"}}));

    ASSERT_TRUE(store_shared_record(context, valid_json("second")).ok());
    items = stored_items(context.names);
    ASSERT_EQ(items.size(), 1u) << "a store replaces the item";
    auto record = read_shared_record(context);
    ASSERT_TRUE(record.ok()) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->user_id, "second");
    EXPECT_EQ((*record)->refresh_token, kToken);

    ASSERT_TRUE(delete_shared_record(context).ok());
    EXPECT_TRUE(stored_items(context.names).empty());
    auto gone = read_shared_record(context);
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(gone->has_value());
}

TEST_F(KeyringStore, StoreUpdatesTheItemAnotherClientWrote) {
    store_as_peer(context.names, valid_json("peer"));
    ASSERT_EQ(stored_items(context.names).size(), 1u);

    ASSERT_TRUE(store_shared_record(context, valid_json("ours")).ok());
    auto items = stored_items(context.names);
    ASSERT_EQ(items.size(), 1u) << "no second item beside the peer's";
    EXPECT_EQ(items[0].attributes["application"], "peer-standalone");
    auto record = read_shared_record(context);
    ASSERT_TRUE(record.ok()) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->user_id, "ours");
}

// Two clients, or an earlier build, can leave two items that the lookup
// matches; a read cannot choose, and a store leaves one again.
TEST_F(KeyringStore, StoreLeavesOneItemWhereSeveralMatch) {
    store_as_peer(context.names, valid_json("peer-a"), "peer-a");
    store_as_peer(context.names, valid_json("peer-b"), "peer-b");
    ASSERT_EQ(stored_items(context.names).size(), 2u);
    EXPECT_FALSE(read_shared_record(context).ok()) << "reads stay as they were";

    const std::string ours = valid_json("ours");
    ASSERT_TRUE(store_shared_record(context, ours).ok());
    auto items = stored_items(context.names);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].secret, ours);
    auto record = read_shared_record(context);
    ASSERT_TRUE(record.ok()) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->user_id, "ours");
}

// A locked store never prompts on its own: reading, writing and deleting
// fail at once, and only the explicit unlock asks (here no prompt can open,
// so it is refused at once).
TEST_F(KeyringStore, LockedStoreFailsWithoutAPromptAndOnlyTheUnlockAsks) {
    ASSERT_TRUE(store_shared_record(context, valid_json("kept")).ok());
    {
        test::LockedKeyring locked;
        auto start = Clock::now();
        auto record = read_shared_record(context);
        EXPECT_FALSE(record.ok());
        EXPECT_FALSE(store_shared_record(context, valid_json("other")).ok());
        EXPECT_FALSE(delete_shared_record(context).ok());
        EXPECT_FALSE(unlock_credential_store(context.names, StoreUse::read).ok()) << "the prompt was dismissed";
        EXPECT_LT(Clock::now() - start, 2s);
        EXPECT_TRUE(test::LockedKeyring::collection_locked());
    }
    EXPECT_TRUE(unlock_credential_store(context.names, StoreUse::write).ok()) << "nothing locked: nothing asked";
    auto record = read_shared_record(context);
    ASSERT_TRUE(record.ok()) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->user_id, "kept");
}

TEST_F(KeyringStore, InvalidStoredTextIsNoRecordAndStays) {
    for (const std::string& text : {std::string("not json"), valid_json() + "x",
                                    std::string("{\"v\":2,\"user_id\":\"u\",\"refresh_token\":\"") + kToken + "\"}"}) {
        ASSERT_TRUE(store_shared_record(context, text).ok());
        auto record = read_shared_record(context);
        ASSERT_TRUE(record.ok()) << record.error();
        EXPECT_FALSE(record->has_value()) << text;
        EXPECT_EQ(stored_items(context.names).size(), 1u) << "reading never deletes";
    }
    ASSERT_TRUE(delete_shared_record(context).ok());
}

TEST_F(KeyringStore, SecretThatIsNotUtf8IsAFailure) {
    ASSERT_TRUE(store_shared_record(context, "\xff\xfe").ok());
    auto record = read_shared_record(context);
    EXPECT_FALSE(record.ok());
    ASSERT_TRUE(delete_shared_record(context).ok());
}

TEST_F(KeyringStore, SessionIsEncrypted) {
    auto entry = open_credential_entry(test_context().names);
    ASSERT_TRUE(entry.ok()) << entry.error();
}

// Every operation fails with a text, at once rather than after a D-Bus time-out.
void expect_every_operation_fails() {
    SigninContext context = test_context();
    auto start = Clock::now();
    auto record = read_shared_record(context);
    ASSERT_FALSE(record.ok());
    EXPECT_FALSE(record.error().empty());
    auto stored = store_shared_record(context, valid_json());
    ASSERT_FALSE(stored.ok());
    EXPECT_FALSE(stored.error().empty());
    auto deleted = delete_shared_record(context);
    ASSERT_FALSE(deleted.ok());
    EXPECT_FALSE(deleted.error().empty());
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(NoProvider, EveryOperationFails) { expect_every_operation_fails(); }

TEST(PlainProvider, EveryOperationFailsAndNoSecretCrossesTheBus) {
    expect_every_operation_fails();
    std::ifstream in(std::string(std::getenv("HOME")) + "/plain-provider.log");
    std::stringstream log;
    log << in.rdbuf();
    // libsecret asked for AES, was refused and fell back to plain; we stopped there.
    EXPECT_NE(log.str().find("OpenSession algorithm='plain'"), std::string::npos) << log.str();
    for (const char* call : {"in clear", "CreateItem", "GetSecret", "SetSecret", "Delete", "SearchItems"})
        EXPECT_EQ(log.str().find(call), std::string::npos) << call << "\n" << log.str();
}

}  // namespace
}  // namespace kavel::signin

#include <shared_signin/credential_store.h>

#include <libsecret/secret.h>

#include <string>

#include <kavel/glib_ptr.h>

#include <shared_signin/signin_context.h>
#include "text.h"

namespace kavel::signin {
namespace {

using glib::ErrorSlot;
using glib::HashTablePtr;
using glib::ObjectListPtr;
using glib::ObjectPtr;
using SecretValuePtr = glib::Owned<SecretValue, secret_value_unref>;

SecretService* as_service(void* p) { return static_cast<SecretService*>(p); }

// The three attributes every lookup matches on.
HashTablePtr lookup_attributes(const CredentialNames& names) {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(names.service.c_str()));
    g_hash_table_insert(table, g_strdup("username"), g_strdup(names.username.c_str()));
    g_hash_table_insert(table, g_strdup("target"), g_strdup(kCredentialTarget));
    return HashTablePtr(table);
}

// Every matching item, unlocked where the provider allows it. No schema, so
// items are matched on exactly these attributes.
Result<ObjectListPtr, std::string> search(SecretService* service, const CredentialNames& names, bool load_secrets) {
    auto attributes = lookup_attributes(names);
    int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    ErrorSlot error;
    GList* items = secret_service_search_sync(service, nullptr, attributes.get(), static_cast<SecretSearchFlags>(flags),
                                              nullptr, error.out());
    if (error) return fail(error.message());
    return ObjectListPtr(items);
}

// The one item of a search (nullptr: none). Several make the store
// ambiguous, and a locked one has no secret to read or replace.
Result<SecretItem*, std::string> single_item(GList* items) {
    if (!items) return static_cast<SecretItem*>(nullptr);
    if (items->next) return fail("several credential items match");
    auto* item = static_cast<SecretItem*>(items->data);
    if (secret_item_get_locked(item)) return fail("credential item is locked");
    return item;
}

}  // namespace

std::string credential_service(std::string_view platform_domain) {
    std::string reversed;
    std::string_view rest = platform_domain;
    while (!rest.empty()) {
        auto dot = rest.rfind('.');
        std::string_view label = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
        if (!reversed.empty()) reversed += '.';
        reversed += label;
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(0, dot);
    }
    return reversed + ".desktop.signin";
}

CredentialNames credential_names(std::string_view platform_domain) {
    return {credential_service(platform_domain), "shared"};
}

std::string credential_label(const CredentialNames& names) {
    return names.username + "@" + names.service + ":" + kCredentialTarget + " (" + kCredentialApplication + " " +
           kCredentialClientVersion + ")";
}

CredentialEntry::CredentialEntry(void* service, CredentialNames names) : service_(service), names_(std::move(names)) {}

CredentialEntry::CredentialEntry(CredentialEntry&& other) noexcept
    : service_(std::exchange(other.service_, nullptr)), names_(std::move(other.names_)) {}

CredentialEntry::~CredentialEntry() {
    if (service_) g_object_unref(service_);
}

Result<CredentialEntry, std::string> open_credential_entry(const CredentialNames& names) {
    // A private proxy (not libsecret's process-wide one), so each operation
    // negotiates and checks its own session.
    ErrorSlot error;
    ObjectPtr<SecretService> service(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!service) return fail(error ? error.message() : "no secret service");

    ErrorSlot session_error;
    if (!secret_service_ensure_session_sync(service.get(), nullptr, session_error.out()))
        return fail(session_error.message());
    // libsecret silently falls back to a "plain" session when the provider
    // refuses AES; secrets would then cross the bus in the clear.
    const char* algorithm = secret_service_get_session_algorithms(service.get());
    if (!algorithm || std::string_view(algorithm) != kSecretSessionAlgorithm)
        return fail("secret service offers no encrypted session");
    return CredentialEntry(service.release(), names);
}

Result<std::optional<std::string>, std::string> CredentialEntry::read_secret() const {
    KAVEL_TRY(ObjectListPtr items, search(as_service(service_), names_, true));
    KAVEL_TRY(SecretItem * item, single_item(items.get()));
    if (!item) return std::optional<std::string>();
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value) return fail("credential item has no secret");
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    if (!detail::is_valid_utf8(text)) return fail("credential secret is not UTF-8 text");
    return std::optional<std::string>(std::move(text));
}

Status CredentialEntry::write_secret(std::string_view text) const {
    SecretService* service = as_service(service_);
    SecretValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));

    // The item that the lookup finds is the one to update, whatever else it
    // carries: a peer standalone built elsewhere writes its own
    // "application", and a second item beside it would make every later
    // read ambiguous.
    KAVEL_TRY(ObjectListPtr items, search(service, names_, false));
    KAVEL_TRY(SecretItem * existing, single_item(items.get()));
    if (existing) {
        ErrorSlot set_error;
        if (!secret_item_set_secret_sync(existing, value.get(), nullptr, set_error.out()))
            return fail(set_error.message());
        return {};
    }

    ErrorSlot error;
    ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    if (error) return fail(error.message());
    if (!collection) return fail("no default collection");
    if (secret_collection_get_locked(collection.get())) {
        GList one{collection.get(), nullptr, nullptr};
        ErrorSlot unlock_error;
        secret_service_unlock_sync(service, &one, nullptr, nullptr, unlock_error.out());
        if (unlock_error) return fail(unlock_error.message());
        if (secret_collection_get_locked(collection.get())) return fail("default collection is locked");
    }

    HashTablePtr attributes = lookup_attributes(names_);
    g_hash_table_insert(attributes.get(), g_strdup("application"), g_strdup(kCredentialApplication));
    std::string label = credential_label(names_);
    // None yet. REPLACE swaps the secret of an item with this exact
    // attribute set, so two of us racing to create it still leave one item.
    ErrorSlot create_error;
    ObjectPtr<SecretItem> item(secret_item_create_sync(collection.get(), nullptr, attributes.get(), label.c_str(),
                                                       value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr,
                                                       create_error.out()));
    if (!item) return fail(create_error.message());
    return {};
}

Status CredentialEntry::remove() const {
    KAVEL_TRY(ObjectListPtr items, search(as_service(service_), names_, false));
    for (GList* l = items.get(); l; l = l->next) {
        ErrorSlot error;
        if (!secret_item_delete_sync(static_cast<SecretItem*>(l->data), nullptr, error.out()))
            return fail(error.message());
    }
    return {};
}

Result<std::optional<SharedRecord>, std::string> read_shared_record(const SigninContext& context) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(context.names));
    KAVEL_TRY(std::optional<std::string> secret, entry.read_secret());
    if (!secret) return std::optional<SharedRecord>();
    return parse_shared_record(*secret);
}

Status store_shared_record(const SigninContext& context, std::string_view json) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(context.names));
    return entry.write_secret(json);
}

Status delete_shared_record(const SigninContext& context) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(context.names));
    return entry.remove();
}

}  // namespace kavel::signin

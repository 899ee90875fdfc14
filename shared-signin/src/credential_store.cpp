#include <shared_signin/credential_store.h>

#include <libsecret/secret.h>

#include <string>

#include <kavel/glib_ptr.h>
#include <kavel/text.h>

#include <shared_signin/signin_context.h>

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

// Every matching item, locked ones included: no search asks the store to
// unlock, since that may prompt and wait for the user. No schema, so items
// are matched on exactly these attributes.
Result<ObjectListPtr, std::string> search(SecretService* service, const CredentialNames& names, bool load_secrets) {
    auto attributes = lookup_attributes(names);
    int flags = SECRET_SEARCH_ALL | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    ErrorSlot error;
    GList* items = secret_service_search_sync(service, nullptr, attributes.get(), static_cast<SecretSearchFlags>(flags),
                                              nullptr, error.out());
    if (error) return fail(error.message());
    return ObjectListPtr(items);
}

SecretItem* as_item(GList* node) { return static_cast<SecretItem*>(node->data); }

// A locked item has no secret to read, replace or delete without a prompt.
Status all_unlocked(GList* items) {
    for (GList* l = items; l; l = l->next)
        if (secret_item_get_locked(as_item(l))) return fail("credential item is locked");
    return {};
}

// The one item of a search (nullptr: none). Several make a read ambiguous.
Result<SecretItem*, std::string> single_item(GList* items) {
    if (!items) return static_cast<SecretItem*>(nullptr);
    if (items->next) return fail("several credential items match");
    KAVEL_RETURN_IF_ERROR(all_unlocked(items));
    return as_item(items);
}

// Where a new item goes; nullptr when the alias names no collection.
Result<ObjectPtr<SecretCollection>, std::string> default_collection(SecretService* service) {
    ErrorSlot error;
    ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    if (error) return fail(error.message());
    return collection;
}

// What `use` needs unlocked and is locked now, each a reference of its own.
Result<ObjectListPtr, std::string> locked_for(SecretService* service, const CredentialNames& names, StoreUse use) {
    KAVEL_TRY(ObjectListPtr items, search(service, names, false));
    ObjectListPtr locked;
    for (GList* l = items.get(); l; l = l->next)
        if (secret_item_get_locked(as_item(l))) locked.reset(g_list_prepend(locked.release(), g_object_ref(l->data)));
    if (!items && use == StoreUse::write) {
        KAVEL_TRY(ObjectPtr<SecretCollection> collection, default_collection(service));
        if (collection && secret_collection_get_locked(collection.get()))
            locked.reset(g_list_prepend(locked.release(), collection.release()));
    }
    return locked;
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
    if (!kavel::is_valid_utf8(text)) return fail("credential secret is not UTF-8 text");
    return std::optional<std::string>(std::move(text));
}

Status CredentialEntry::write_secret(std::string_view text) const {
    SecretService* service = as_service(service_);
    SecretValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));

    // The item that the lookup finds is the one to update, whatever else it
    // carries: a peer standalone built elsewhere writes its own
    // "application", and a second item beside it would make every later
    // read ambiguous. Where there are several already, one keeps the secret
    // and the others go, so that reads find one again.
    KAVEL_TRY(ObjectListPtr items, search(service, names_, false));
    if (items) {
        KAVEL_RETURN_IF_ERROR(all_unlocked(items.get()));
        ErrorSlot set_error;
        if (!secret_item_set_secret_sync(as_item(items.get()), value.get(), nullptr, set_error.out()))
            return fail(set_error.message());
        for (GList* l = items->next; l; l = l->next) {
            ErrorSlot delete_error;
            if (!secret_item_delete_sync(as_item(l), nullptr, delete_error.out())) return fail(delete_error.message());
        }
        return {};
    }

    KAVEL_TRY(ObjectPtr<SecretCollection> collection, default_collection(service));
    if (!collection) return fail("no default collection");
    if (secret_collection_get_locked(collection.get())) return fail("default collection is locked");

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
    KAVEL_RETURN_IF_ERROR(all_unlocked(items.get()));
    for (GList* l = items.get(); l; l = l->next) {
        ErrorSlot error;
        if (!secret_item_delete_sync(as_item(l), nullptr, error.out())) return fail(error.message());
    }
    return {};
}

Status CredentialEntry::unlock(StoreUse use) const {
    SecretService* service = as_service(service_);
    KAVEL_TRY(ObjectListPtr locked, locked_for(service, names_, use));
    if (!locked) return {};
    ErrorSlot error;
    secret_service_unlock_sync(service, locked.get(), nullptr, nullptr, error.out());
    if (error) return fail(error.message());
    // A dismissed prompt is no error to libsecret: look again.
    KAVEL_TRY(ObjectListPtr still_locked, locked_for(service, names_, use));
    if (still_locked) return fail("the credential store stayed locked");
    return {};
}

Status unlock_credential_store(const CredentialNames& names, StoreUse use) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(names));
    return entry.unlock(use);
}

Result<std::optional<SharedRecord>, std::string> read_shared_record(const CredentialEntry& entry) {
    KAVEL_TRY(std::optional<std::string> secret, entry.read_secret());
    if (!secret) return std::optional<SharedRecord>();
    return parse_shared_record(*secret);
}

Status store_shared_record(const CredentialEntry& entry, std::string_view json) { return entry.write_secret(json); }

Status delete_shared_record(const CredentialEntry& entry) { return entry.remove(); }

Result<std::optional<SharedRecord>, std::string> read_shared_record(const SigninContext& context) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(context.names));
    return read_shared_record(entry);
}

Status store_shared_record(const SigninContext& context, std::string_view json) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(context.names));
    return store_shared_record(entry, json);
}

Status delete_shared_record(const SigninContext& context) {
    KAVEL_TRY(CredentialEntry entry, open_credential_entry(context.names));
    return delete_shared_record(entry);
}

}  // namespace kavel::signin

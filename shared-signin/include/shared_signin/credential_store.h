// The shared record's item in the desktop's credential store (Secret
// Service through libsecret, over an encrypted session only).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kavel/result.h>
#include <shared_signin/shared_record.h>

namespace kavel::signin {

struct SigninContext;

struct CredentialNames {
    std::string service;   // reversed domain + ".desktop.signin"
    std::string username;  // "shared"
};

// Names of the item for the platform's domain ("kavel.io" gives
// "io.kavel.desktop.signin").
CredentialNames credential_names(std::string_view platform_domain);
std::string credential_service(std::string_view platform_domain);

// Item attributes beyond service/username; lookups never use "application".
inline constexpr const char* kCredentialTarget = "default";
inline constexpr const char* kCredentialApplication = "kavel-shared-signin";
inline constexpr const char* kCredentialClientVersion = "0.1.0";
// The only session algorithm any secret may travel over.
inline constexpr const char* kSecretSessionAlgorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

// "username@service:target (client version)".
std::string credential_label(const CredentialNames& names);

// What an operation will do with the store, and so what it needs unlocked.
enum class StoreUse {
    read,   // the matching items (a sign-out deletes them too)
    write,  // the matching items, or the default collection when none matches
};

// An open connection to the Secret Service for one item; opening checks the
// session algorithm, so no secret can cross a plain session afterwards.
// Reading, writing and removing never ask the user to unlock anything: a
// locked item or collection is a failure. Only unlock() may show a prompt.
class CredentialEntry {
public:
    ~CredentialEntry();
    CredentialEntry(CredentialEntry&& other) noexcept;
    CredentialEntry& operator=(CredentialEntry&&) = delete;
    CredentialEntry(const CredentialEntry&) = delete;
    CredentialEntry& operator=(const CredentialEntry&) = delete;

    // The secret as UTF-8 text; nullopt when no item matches. Several
    // matching items are a failure.
    Result<std::optional<std::string>, std::string> read_secret() const;
    // Sets the secret of one matching item and deletes the others (a peer
    // client or an earlier build may have left a second one); creates the
    // item when none matches.
    Status write_secret(std::string_view text) const;
    // Deletes every matching item; none counts as success.
    Status remove() const;
    // Asks the store to unlock what `use` needs; waits for the user's answer
    // when the store prompts. A refused or dismissed prompt is a failure.
    Status unlock(StoreUse use) const;

private:
    friend Result<CredentialEntry, std::string> open_credential_entry(const CredentialNames&);
    CredentialEntry(void* service, CredentialNames names);
    void* service_;  // SecretService*
    CredentialNames names_;
};

Result<CredentialEntry, std::string> open_credential_entry(const CredentialNames& names);

// The step before "device.lock": a prompt to unlock the store may wait for
// the user, and nobody may hold the lock meanwhile.
Status unlock_credential_store(const CredentialNames& names, StoreUse use);

// nullopt: no item, or its text or record invalid. A locked item is a
// failure, never a prompt.
Result<std::optional<SharedRecord>, std::string> read_shared_record(const CredentialEntry& entry);
Status store_shared_record(const CredentialEntry& entry, std::string_view json);
Status delete_shared_record(const CredentialEntry& entry);

// The same, each on an entry of its own. An operation that makes several of
// these calls opens one entry and makes them all on it instead: each entry
// costs a session, and so a key exchange.
Result<std::optional<SharedRecord>, std::string> read_shared_record(const SigninContext& context);
Status store_shared_record(const SigninContext& context, std::string_view json);
Status delete_shared_record(const SigninContext& context);

}  // namespace kavel::signin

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

// An open connection to the Secret Service for one item; opening checks the
// session algorithm, so no secret can cross a plain session afterwards.
class CredentialEntry {
public:
    ~CredentialEntry();
    CredentialEntry(CredentialEntry&& other) noexcept;
    CredentialEntry& operator=(CredentialEntry&&) = delete;
    CredentialEntry(const CredentialEntry&) = delete;
    CredentialEntry& operator=(const CredentialEntry&) = delete;

    // The secret as UTF-8 text; nullopt when no item matches.
    Result<std::optional<std::string>, std::string> read_secret() const;
    Status write_secret(std::string_view text) const;
    // Deletes every matching item; none counts as success.
    Status remove() const;

private:
    friend Result<CredentialEntry, std::string> open_credential_entry(const CredentialNames&);
    CredentialEntry(void* service, CredentialNames names);
    void* service_;  // SecretService*
    CredentialNames names_;
};

Result<CredentialEntry, std::string> open_credential_entry(const CredentialNames& names);

// nullopt: no item, or its text or record invalid.
Result<std::optional<SharedRecord>, std::string> read_shared_record(const SigninContext& context);
Status store_shared_record(const SigninContext& context, std::string_view json);
Status delete_shared_record(const SigninContext& context);

}  // namespace kavel::signin

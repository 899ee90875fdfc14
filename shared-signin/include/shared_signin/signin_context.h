// SigninContext: what every shared sign-in operation is given, made afresh
// for each operation.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <shared_signin/credential_store.h>
#include <shared_signin/http_client.h>
#include <shared_signin/signin_settings.h>

namespace kavel::signin {

inline constexpr std::chrono::seconds kLockTimeout{3};

struct SigninContext {
    CredentialNames names;
    std::string dir;
    std::chrono::nanoseconds lock_timeout = kLockTimeout;
    std::unique_ptr<HttpClient> client;
};

// Names from the domain, `dir`, 3 s and a new client on the base URL.
SigninContext make_signin_context(const SigninSettings& settings, std::string dir);

}  // namespace kavel::signin

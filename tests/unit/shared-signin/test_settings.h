// The test-hosts build settings that every sign-in test runs with.
#pragma once

#include <shared_signin/signin_settings.h>

namespace kavel::signin::test {

inline const SigninSettings kTestHosts{"https://app.kavel.localhost:8443", "kavel.localhost"};

}  // namespace kavel::signin::test

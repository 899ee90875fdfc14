// Build settings of the shared sign-in, passed in by the shell (never baked
// into the library, so the product and the test-hosts build share the code).
#pragma once

#include <string>

namespace kavel::signin {

struct SigninSettings {
    // "https://" + the platform's web host, no path, no trailing slash.
    std::string platform_base_url;
    // The platform's domain ("kavel.io"); the credential-store service is made from it.
    std::string platform_domain;
};

}  // namespace kavel::signin

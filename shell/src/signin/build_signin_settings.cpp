/*
 * Copies the linked platform address and domain into one settings object on first use, then
 * returns that same object.
 */
#include "signin/build_signin_settings.h"

#include <context/build_settings.h>

namespace kavel::shell {

const signin::SigninSettings& build_signin_settings() {
    static const signin::SigninSettings settings{std::string(settings::platform_base_url()),
                                                 std::string(settings::platform_domain())};
    return settings;
}

}  // namespace kavel::shell

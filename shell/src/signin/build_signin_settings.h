// The shared sign-in's settings for this build variant.
#pragma once

#include <shared_signin/signin_settings.h>

namespace kavel::shell {

// The platform's base address and domain of the linked build settings.
const signin::SigninSettings& build_signin_settings();

}  // namespace kavel::shell

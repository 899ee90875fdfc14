// Ends the shared sign-in for every standalone of the user at once.
#pragma once

#include <kavel/result.h>
#include <shared_signin/signin_context.h>
#include <shared_signin/signin_error.h>

namespace kavel::signin {

// The store unlocked first (a refusal is no-vault), then under "device.lock":
// logout request (outcome ignored), record deleted, marker advanced. True
// when a valid record existed; errors: busy, no-vault.
Result<bool, SigninError> sign_out_everywhere(const SigninContext& context);

}  // namespace kavel::signin

// The command-line sign-in modes: each prints its one line and returns the
// process exit code; main does the option handling.
#pragma once

#include <iosfwd>

#include <shared_signin/signin_settings.h>

namespace kavel::signin {

inline constexpr const char* kSigninStateOption = "--kavel-signin-state";
inline constexpr const char* kSignoutOption = "--kavel-signout";

// "shared sign-in: signed in" / "signed out" on `out`; always 0.
int signin_state_mode(const SigninSettings& settings, std::ostream& out);
int signin_state_mode(const SigninSettings& settings);

// Success on `out` with 0; "sign-out failed (word)" on `err` with 2.
int signout_mode(const SigninSettings& settings, std::ostream& out, std::ostream& err);
int signout_mode(const SigninSettings& settings);

}  // namespace kavel::signin

// The blocking work behind the page's sign-in commands: each runs on the run
// time's blocking pool, may wait for "device.lock" and the platform, and
// logs its outcome.
#pragma once

#include <string>
#include <string_view>

#include <kavel/result.h>
#include <shared_signin/signin_context.h>
#include <shared_signin/signin_error.h>

namespace kavel::shell {

// Success with a boolean, or the failure's word ("busy", "refused", ...).
using WorkerResult = kavel::Result<bool, std::string>;

// The operations on a given context, without logging.
// Mint: ticket for the access token, redeemed, stored as the shared record.
kavel::Result<bool, signin::SigninError> mint_shared_record(const signin::SigninContext& context,
                                                            std::string_view access_token);
// Adopt: the page's ticket redeemed and stored as the shared record.
kavel::Result<bool, signin::SigninError> adopt_shared_record(const signin::SigninContext& context,
                                                             std::string_view ticket);

// The workers: each makes its own context in `dir` with the build's settings.
WorkerResult signin_mint_blocking(std::string dir, std::string access_token);
WorkerResult signin_adopt_blocking(std::string dir, std::string ticket);
// Signs out everywhere; true when a record was removed.
WorkerResult signin_forget_blocking(std::string dir);

}  // namespace kavel::shell

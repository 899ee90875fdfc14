#include "signin/signin_workers.h"

#include <kavel/text.h>
#include <shared_signin/credential_store.h>
#include <shared_signin/device_lock.h>
#include <shared_signin/platform_client.h>
#include <shared_signin/shared_record.h>
#include <shared_signin/signout_everywhere.h>

#include "signin/build_signin_settings.h"
#include "signin/signin_log.h"

namespace kavel::shell {
namespace {

using signin::NetError;
using signin::SigninError;
using Outcome = kavel::Result<bool, SigninError>;

SigninError from_net(NetError error) {
    if (error == NetError::refused) return SigninError::refused();
    return SigninError::message(signin::net_error_word(error));
}

// The common end of mint and adopt, with the lock held: the ticket becomes a
// client session whose user and refresh token are stored.
Outcome redeem_and_store(const signin::SigninContext& context, const signin::CredentialEntry& entry,
                         std::string_view ticket) {
    auto session = signin::redeem_client_session(*context.client, ticket);
    if (!session) return Err{from_net(session.error())};
    auto record = signin::make_shared_record(session->user_id, session->refresh_token);
    if (!record) return Err{SigninError::no_vault()};
    if (!signin::store_shared_record(entry, signin::shared_record_to_json(*record)))
        return Err{SigninError::no_vault()};
    return true;
}

// The store is asked to unlock before the lock is tried: its prompt waits
// for the user, and no peer may wait on "device.lock" meanwhile. The one
// entry serves the unlock and the store (each entry costs a key exchange).
Outcome under_lock(const signin::SigninContext& context, auto&& work) {
    auto entry = signin::open_credential_entry(context.names);
    if (!entry || !entry->unlock(signin::StoreUse::write)) return Err{SigninError::no_vault()};
    auto lock = signin::acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return Err{SigninError::busy()};
    return work(*entry);  // the guard releases the lock on the way out
}

// Runs `operation` on a fresh context and logs "<area>: " and its outcome.
WorkerResult logged(const char* area, const char* success, std::string dir, auto&& operation) {
    Outcome outcome = [&] {
        signin::SigninContext context = signin::make_signin_context(build_signin_settings(), std::move(dir));
        return operation(context);
    }();
    if (!outcome) {
        std::string word = outcome.error().word();
        signin_log(std::string(area) + ": " + word);
        return Err{std::move(word)};
    }
    signin_log(std::string(area) + ": " + (*outcome ? success : "no record"));
    return *outcome;
}

}  // namespace

Outcome mint_shared_record(const signin::SigninContext& context, std::string_view access_token) {
    if (trim_white_space(access_token).empty()) return Err{SigninError::message("bad-token")};
    return under_lock(context, [&](const signin::CredentialEntry& entry) -> Outcome {
        auto ticket = signin::request_ticket(*context.client, access_token);
        if (!ticket) return Err{from_net(ticket.error())};
        return redeem_and_store(context, entry, *ticket);
    });
}

Outcome adopt_shared_record(const signin::SigninContext& context, std::string_view ticket) {
    if (trim_white_space(ticket).empty()) return Err{SigninError::message("bad-ticket")};
    return under_lock(context,
                      [&](const signin::CredentialEntry& entry) { return redeem_and_store(context, entry, ticket); });
}

WorkerResult signin_mint_blocking(std::string dir, std::string access_token) {
    return logged("mint", "shared record written", std::move(dir),
                  [&](const signin::SigninContext& c) { return mint_shared_record(c, access_token); });
}

WorkerResult signin_adopt_blocking(std::string dir, std::string ticket) {
    return logged("adopt", "shared record written", std::move(dir),
                  [&](const signin::SigninContext& c) { return adopt_shared_record(c, ticket); });
}

WorkerResult signin_forget_blocking(std::string dir) {
    return logged("forget", "record removed", std::move(dir),
                  [](const signin::SigninContext& c) { return signin::sign_out_everywhere(c); });
}

}  // namespace kavel::shell

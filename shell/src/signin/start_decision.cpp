#include "signin/start_decision.h"

#include <shared_signin/credential_store.h>
#include <shared_signin/device_lock.h>
#include <shared_signin/handoff_url.h>
#include <shared_signin/platform_client.h>
#include <shared_signin/shared_record.h>
#include <shared_signin/signin_dir.h>
#include <shared_signin/signout_marker.h>

#include "signin/build_signin_settings.h"
#include "signin/signin_log.h"
#include "signin/signout_watch.h"

namespace kavel::shell {
namespace {

using signin::NetError;

OwnSigninReason reason_for(NetError error) {
    return error == NetError::refused ? OwnSigninReason::refused : OwnSigninReason::offline;
}

// The hand-off address, or why there is none; runs with the lock held.
kavel::Result<std::string, OwnSigninReason> hand_off(const signin::SigninContext& context,
                                                     const signin::CredentialEntry& entry,
                                                     const std::string& start_address) {
    auto stored = signin::read_shared_record(entry);
    if (!stored) return Err{OwnSigninReason::no_vault};
    if (!stored->has_value()) return Err{OwnSigninReason::no_record};
    const signin::SharedRecord& record = **stored;

    auto tokens = signin::refresh_session(*context.client, record.refresh_token);
    if (!tokens) {
        // Only a refusal means the record is dead; a deletion failure changes nothing.
        if (tokens.error() == NetError::refused) (void)signin::delete_shared_record(entry);
        return Err{reason_for(tokens.error())};
    }
    auto rotated = signin::make_shared_record(record.user_id, tokens->refresh_token);
    if (!rotated) return Err{OwnSigninReason::no_vault};
    if (!signin::store_shared_record(entry, signin::shared_record_to_json(*rotated)))
        return Err{OwnSigninReason::no_vault};

    auto ticket = signin::request_ticket(*context.client, tokens->access_token);
    if (!ticket) {
        if (ticket.error() == NetError::refused) (void)signin::delete_shared_record(entry);
        return Err{reason_for(ticket.error())};
    }
    return signin::session_url(context.client->base_url(), *ticket, signin::safe_next_path(start_address));
}

}  // namespace

const char* own_signin_reason_word(OwnSigninReason reason) {
    switch (reason) {
        case OwnSigninReason::no_record: return "no-record";
        case OwnSigninReason::refused: return "refused";
        case OwnSigninReason::offline: return "offline";
        case OwnSigninReason::busy: return "busy";
        case OwnSigninReason::no_vault: return "no-vault";
    }
    return "no-record";
}

StartDecision decide_start(const signin::SigninContext& context, const std::string& start_address) {
    // Before the lock: a sign-out elsewhere while we wait stays newer than this.
    last_seen_signout.exchange(signin::read_signed_out_at(context.dir));

    // One entry for every step: each would cost a session, and so a key exchange.
    auto entry = signin::open_credential_entry(context.names);
    // A prompt to unlock the store waits for the user, so it comes before
    // the lock: peers judge a lock by its age, not by what its holder waits for.
    if (!entry || !entry->unlock(signin::StoreUse::read)) return {start_address, OwnSigninReason::no_vault};
    auto lock = signin::acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return {start_address, OwnSigninReason::busy};
    auto address = hand_off(context, *entry, start_address);
    signin::release_device_lock(*lock);
    if (!address) return {start_address, address.error()};
    return {std::move(*address), std::nullopt};
}

std::string start_log_message(const StartDecision& decision) {
    if (!decision.fallback) return "start: shared session \xE2\x86\x92 ticket hand-off";
    return std::string("start: own sign-in (") + own_signin_reason_word(*decision.fallback) + ")";
}

std::string start_shared_session(const std::string& start_address) {
    StartDecision decision = [&] {
        signin::SigninContext context = signin::make_signin_context(build_signin_settings(), signin::signin_dir());
        return decide_start(context, start_address);
    }();
    signin_log(start_log_message(decision));
    return std::move(decision.load_address);
}

}  // namespace kavel::shell

#include <shared_signin/signout_everywhere.h>

#include <shared_signin/clock.h>
#include <shared_signin/device_lock.h>
#include <shared_signin/platform_client.h>
#include <shared_signin/signout_marker.h>
#include "make_dirs.h"

namespace kavel::signin {

Result<bool, SigninError> sign_out_everywhere(const SigninContext& context) {
    // One entry for every step: each would cost a session of its own.
    auto entry = open_credential_entry(context.names);
    // A prompt to unlock the store waits for the user: never with the lock held.
    if (!entry || !entry->unlock(StoreUse::read)) return Err{SigninError::no_vault()};
    auto lock = acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return Err{SigninError::busy()};

    // Failure texts of the store are dropped here: callers only see the word.
    auto record = read_shared_record(*entry);
    if (!record) return Err{SigninError::no_vault()};
    const bool had_record = record->has_value();
    if (had_record) {
        send_logout(*context.client, (*record)->refresh_token);
        record->reset();
    }

    // Also when there was no valid record: an invalid stored text goes too.
    if (!delete_shared_record(*entry)) return Err{SigninError::no_vault()};

    (void)detail::make_dirs(context.dir);
    const std::int64_t now = now_millis();
    (void)write_signed_out_at(context.dir, next_signed_out_at(read_signed_out_at(context.dir), now));
    return had_record;
}

}  // namespace kavel::signin

// The start-up decision: a stored shared sign-in becomes the page's session
// through a ticket hand-off, or the page signs in on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <shared_signin/signin_context.h>

namespace kavel::shell {

// Why the start-up fell back to the page's own sign-in.
enum class OwnSigninReason { no_record, refused, offline, busy, no_vault };
const char* own_signin_reason_word(OwnSigninReason reason);

struct StartDecision {
    std::string load_address;                 // the hand-off address, or start_address
    std::optional<OwnSigninReason> fallback;  // set when load_address is start_address
};

// Records the current sign-out marker as seen, asks the store to unlock the
// record (a refusal is "no-vault"), then, under "device.lock": reads the
// record, rotates its refresh token, stores the rotated record and asks for
// a ticket. A refusal by the platform deletes the record.
StartDecision decide_start(const signin::SigninContext& context, const std::string& start_address);

// The log line's message for a decision.
std::string start_log_message(const StartDecision& decision);

// The start-up decision, before the main window exists (the setup hook runs
// it beside the window layer's start and waits for it): the ticket hand-off
// address, or `start_address` itself. Logs its outcome.
std::string start_shared_session(const std::string& start_address);

}  // namespace kavel::shell

#include <shared_signin/cli_modes.h>

#include <iostream>

#include <shared_signin/credential_store.h>
#include <shared_signin/signin_context.h>
#include <shared_signin/signin_dir.h>
#include <shared_signin/signout_everywhere.h>

namespace kavel::signin {

int signin_state_mode(const SigninSettings& settings, std::ostream& out) {
    bool signed_in = false;
    {
        SigninContext context = make_signin_context(settings, signin_dir());
        // No window waits here, so the store may ask to be unlocked; a
        // refusal leaves it locked, and a locked record reads as signed out.
        (void)unlock_credential_store(context.names, StoreUse::read);
        auto record = read_shared_record(context);
        // A store that cannot be read counts as signed out; its text is not shown.
        signed_in = record.ok() && record->has_value();
    }
    out << "shared sign-in: " << (signed_in ? "signed in" : "signed out") << "\n" << std::flush;
    return 0;
}

int signin_state_mode(const SigninSettings& settings) { return signin_state_mode(settings, std::cout); }

int signout_mode(const SigninSettings& settings, std::ostream& out, std::ostream& err) {
    auto result = [&] {
        SigninContext context = make_signin_context(settings, signin_dir());
        return sign_out_everywhere(context);
    }();
    if (!result) {
        err << "shared sign-in: sign-out failed (" << result.error().word() << ")\n" << std::flush;
        return 2;
    }
    out << "shared sign-in: signed out (" << (*result ? "record removed" : "no record") << ")\n" << std::flush;
    return 0;
}

int signout_mode(const SigninSettings& settings) { return signout_mode(settings, std::cout, std::cerr); }

}  // namespace kavel::signin

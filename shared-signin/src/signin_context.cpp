#include <shared_signin/signin_context.h>

namespace kavel::signin {

SigninContext make_signin_context(const SigninSettings& settings, std::string dir) {
    return SigninContext{credential_names(settings.platform_domain), std::move(dir), kLockTimeout,
                         signin_http_client(settings.platform_base_url)};
}

}  // namespace kavel::signin

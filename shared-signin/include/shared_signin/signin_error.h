// SigninError: why a mint, adopt or forget failed, and the word that the
// page, the log and the command line see.
#pragma once

#include <string>

namespace kavel::signin {

class SigninError {
public:
    enum class Kind { busy, refused, no_vault, message };

    static SigninError busy() { return SigninError(Kind::busy, {}); }
    static SigninError refused() { return SigninError(Kind::refused, {}); }
    static SigninError no_vault() { return SigninError(Kind::no_vault, {}); }
    // One of "unavailable", "bad-reply", "bad-token", "bad-ticket".
    static SigninError message(std::string text) { return SigninError(Kind::message, std::move(text)); }

    SigninError() : SigninError(Kind::busy, {}) {}
    Kind kind() const { return kind_; }
    std::string word() const;

private:
    SigninError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

}  // namespace kavel::signin

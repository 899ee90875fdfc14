#include <shared_signin/signin_error.h>

namespace kavel::signin {

std::string SigninError::word() const {
    switch (kind_) {
        case Kind::busy: return "busy";
        case Kind::refused: return "refused";
        case Kind::no_vault: return "no-vault";
        case Kind::message: return text_;
    }
    return text_;
}

}  // namespace kavel::signin

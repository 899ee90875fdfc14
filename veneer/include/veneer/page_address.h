// The address of the document a web view shows: what its page's calls and
// requests are judged by. WebKit's own current address can run ahead of it:
// a load started through the API reports its target at once, while the old
// document still runs and can still call; only the commit of the new
// document makes the address the page's, and the address is then the one of
// the load that committed (window_builder.cpp says which call gives it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <veneer/acl.h>

namespace veneer {

class PageAddress {
public:
    // A new document has committed at `address` (redirects already followed);
    // "" when WebKit does not say where, which no access rule admits.
    void committed(std::string_view address);
    // WebKit's current address changed without a commit. Within the same
    // scheme, host and port that is the shown document moving itself (a
    // fragment, pushState) and is followed; anything else is a load still on
    // its way, which only its commit makes the page's.
    void reported(std::string_view address);
    // The web process has ended: no document is left to call.
    void gone();

    // "" before the first commit, after a commit without an address and once
    // the web process has gone.
    const std::string& address() const { return address_; }
    // The access check's origin of the page; worked out once per address.
    const CallOrigin& origin();

private:
    void set(std::string_view address);

    std::string address_;
    std::optional<CallOrigin> origin_;
};

}  // namespace veneer

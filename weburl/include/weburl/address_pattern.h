// weburl::AddressPattern: an origin-only pattern such as "https://app.example"
// or "https://*.example", compiled once and matched against parsed addresses.
//
// A pattern admits an address whose scheme is exactly the pattern's scheme
// and whose host is exactly the pattern's host or, for "*.domain", ends in
// ".domain" at any depth without being the bare domain. Ports are not
// compared (so a test server on another port matches), nor are path, query
// and fragment.
#pragma once

#include <string>
#include <string_view>

#include <kavel/result.h>
#include <weburl/url.h>

namespace weburl {

class AddressPattern {
public:
    static kavel::Result<AddressPattern, ParseError> compile(std::string_view text);

    bool matches(const Url& address) const;
    // The text the pattern was compiled from.
    const std::string& text() const { return text_; }

private:
    AddressPattern() = default;

    std::string text_;
    std::string scheme_;
    std::string host_;  // the exact host, or the domain after "*."
    bool subdomains_ = false;
};

}  // namespace weburl

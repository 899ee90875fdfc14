// weburl::Url: an absolute address parsed the way web browsers parse it
// (the WHATWG URL Standard's basic URL parser, without a base URL).
//
// A Url is immutable: the serialisation is held in one buffer and every
// component getter returns a view into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <kavel/result.h>

namespace weburl {

// Why an address did not parse, as a short text ("invalid host").
struct ParseError {
    std::string description;
};

namespace detail {
class Parser;
}

class Url {
public:
    std::string_view href() const { return href_; }
    // The serialised origin: "scheme://host[:port]", or "null" when opaque.
    std::string origin() const;

    std::string_view protocol() const;  // "https:"
    std::string_view scheme() const;    // "https"
    std::string_view username() const;
    std::string_view password() const;
    std::string_view host() const;  // hostname plus ":port" when there is one
    std::string_view hostname() const;
    std::string_view port() const;  // "" when absent or the scheme's default
    std::optional<uint16_t> port_number() const { return port_; }
    std::string_view pathname() const;
    std::string_view search() const;  // "" or "?query"
    std::string_view hash() const;    // "" or "#fragment"

    // The serialised host that same-host checks compare byte for byte;
    // absent when the address has no host (for example "mailto:x").
    std::optional<std::string_view> host_text() const;

    bool operator==(const Url& other) const { return href_ == other.href_; }

private:
    friend class detail::Parser;
    Url() = default;

    static constexpr uint32_t npos = UINT32_MAX;

    // Offsets into href_. Absent parts are empty ranges at the place where
    // they would stand, so that the getters need no special cases.
    std::string href_;
    uint32_t scheme_end_ = 0;  // the ':' after the scheme
    uint32_t username_begin_ = 0, username_end_ = 0;
    uint32_t password_begin_ = 0, password_end_ = 0;
    uint32_t host_begin_ = 0, host_end_ = 0;  // hostname, brackets included
    uint32_t port_end_ = 0;                   // end of the `host` getter's text
    uint32_t path_begin_ = 0;
    uint32_t query_begin_ = npos;  // the '?' when there is a query
    uint32_t hash_begin_ = npos;   // the '#' when there is a fragment
    std::optional<uint16_t> port_;
    bool has_host_ = false;
};

// Parses an absolute address. Relative input fails: there is no base URL.
kavel::Result<Url, ParseError> parse(std::string_view input);

}  // namespace weburl

#include <weburl/address_pattern.h>

namespace weburl {

namespace {

kavel::Err<ParseError> refuse(std::string text) { return {ParseError{std::move(text)}}; }

}  // namespace

kavel::Result<AddressPattern, ParseError> AddressPattern::compile(std::string_view text) {
    const size_t separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return refuse("address pattern without scheme");
    }
    const std::string_view scheme_text = text.substr(0, separator);
    std::string_view host_text = text.substr(separator + 3);
    const bool subdomains = host_text.substr(0, 2) == "*.";
    if (subdomains) host_text.remove_prefix(2);
    // "*." at the front is the only wildcard; a '*' elsewhere would
    // silently match only itself.
    if (host_text.find('*') != std::string_view::npos) return refuse("unsupported wildcard in address pattern");

    // The parser normalises scheme and host the same way as the addresses
    // that will be matched, so the two compare byte for byte.
    std::string origin(scheme_text);
    origin += "://";
    origin += host_text;
    auto parsed = parse(origin);
    if (!parsed.ok()) return refuse("invalid address pattern: " + parsed.error().description);
    const Url& url = *parsed;
    const auto host = url.host_text();
    const std::string_view path = url.pathname();
    const bool origin_only = url.username().empty() && url.password().empty() && url.port().empty() &&
                             (path.empty() || path == "/") &&
                             url.href().size() == size_t(path.data() + path.size() - url.href().data());
    if (!host || host->empty() || !origin_only) return refuse("address pattern is not an origin");

    AddressPattern pattern;
    pattern.text_ = std::string(text);
    pattern.scheme_ = std::string(url.scheme());
    pattern.host_ = std::string(*host);
    pattern.subdomains_ = subdomains;
    return pattern;
}

bool AddressPattern::matches(const Url& address) const {
    if (address.scheme() != scheme_) return false;
    const auto host = address.host_text();
    if (!host) return false;
    if (!subdomains_) return *host == host_;
    // Ends in "." + domain, at any depth; the bare domain does not.
    return host->size() > host_.size() && host->substr(host->size() - host_.size()) == host_ &&
           (*host)[host->size() - host_.size() - 1] == '.';
}

}  // namespace weburl

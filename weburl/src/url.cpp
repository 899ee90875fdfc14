// The component getters read the offsets that the parser noted; the origin
// is worked out on demand since few callers ask for it.
#include <weburl/url.h>

#include "scheme.h"

namespace weburl {

namespace {

std::string_view slice(const std::string& s, uint32_t begin, uint32_t end) {
    return std::string_view(s).substr(begin, end - begin);
}

}  // namespace

std::string_view Url::protocol() const { return slice(href_, 0, scheme_end_ + 1); }
std::string_view Url::scheme() const { return slice(href_, 0, scheme_end_); }
std::string_view Url::username() const { return slice(href_, username_begin_, username_end_); }
std::string_view Url::password() const { return slice(href_, password_begin_, password_end_); }
std::string_view Url::host() const { return slice(href_, host_begin_, port_end_); }
std::string_view Url::hostname() const { return slice(href_, host_begin_, host_end_); }

std::string_view Url::port() const {
    if (!port_) return {};
    return slice(href_, host_end_ + 1, port_end_);
}

std::string_view Url::pathname() const {
    const auto size = uint32_t(href_.size());
    const uint32_t end = query_begin_ != npos ? query_begin_ : hash_begin_ != npos ? hash_begin_ : size;
    return slice(href_, path_begin_, end);
}

std::string_view Url::search() const {
    if (query_begin_ == npos) return {};
    const uint32_t end = hash_begin_ != npos ? hash_begin_ : uint32_t(href_.size());
    // A bare "?" reads as no search at all.
    if (end - query_begin_ <= 1) return {};
    return slice(href_, query_begin_, end);
}

std::string_view Url::hash() const {
    if (hash_begin_ == npos || href_.size() - hash_begin_ <= 1) return {};
    return slice(href_, hash_begin_, uint32_t(href_.size()));
}

std::optional<std::string_view> Url::host_text() const {
    if (!has_host_) return std::nullopt;
    return hostname();
}

std::string Url::origin() const {
    switch (detail::classify_scheme(scheme())) {
        case detail::Scheme::http:
        case detail::Scheme::https:
        case detail::Scheme::ws:
        case detail::Scheme::wss:
        case detail::Scheme::ftp: return std::string(protocol()) + "//" + std::string(host());
        case detail::Scheme::file: return "null";
        case detail::Scheme::other: break;
    }
    // A blob address carries the origin of the http(s) address inside it.
    if (scheme() == "blob") {
        auto inner = parse(pathname());
        if (inner.ok() && (inner->scheme() == "http" || inner->scheme() == "https")) {
            return inner->origin();
        }
    }
    return "null";
}

}  // namespace weburl

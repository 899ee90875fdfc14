#include <veneer/page_address.h>

#include <weburl/url.h>

namespace veneer {

namespace {

// A document can move itself only within its own scheme, host and port, so
// only such a change can be the shown document's own.
bool same_document_reach(std::string_view shown, std::string_view reported) {
    auto from = weburl::parse(shown);
    auto to = weburl::parse(reported);
    return from && to && from->scheme() == to->scheme() && from->host_text() == to->host_text() &&
           from->port() == to->port();
}

}  // namespace

void PageAddress::committed(std::string_view address) { set(address); }

void PageAddress::reported(std::string_view address) {
    if (address != address_ && same_document_reach(address_, address)) set(address);
}

void PageAddress::gone() { set(""); }

const CallOrigin& PageAddress::origin() {
    if (!origin_) origin_ = origin_of(address_);
    return *origin_;
}

void PageAddress::set(std::string_view address) {
    if (address == address_) return;
    address_.assign(address);
    origin_.reset();
}

}  // namespace veneer

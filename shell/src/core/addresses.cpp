#include "core/addresses.h"

#include <context/build_settings.h>

namespace kavel::shell {
namespace {

std::string& start_address_storage() {
    static std::string address;
    return address;
}

// An https address on the panel host; anything else (another scheme, host,
// or no address at all) falls back to the built-in page.
bool acceptable_start(std::string_view argument) {
    auto parsed = weburl::parse(argument);
    return parsed && is_https_on_panel_host(*parsed);
}

}  // namespace

const std::string& builtin_panel_address() {
    static const std::string address(kavel::settings::builtin_panel_address());
    return address;
}

const std::optional<weburl::Url>& builtin_panel_url() {
    static const std::optional<weburl::Url> url = []() -> std::optional<weburl::Url> {
        auto parsed = weburl::parse(builtin_panel_address());
        if (!parsed) return std::nullopt;
        return std::move(parsed).value();
    }();
    return url;
}

const std::string& start_address() { return start_address_storage(); }

void choose_start_address(const char* first_argument) {
    if (first_argument && acceptable_start(first_argument))
        start_address_storage() = first_argument;
    else
        start_address_storage() = builtin_panel_address();
}

const std::string& panel_host() {
    static const std::string host = [] {
        const auto& url = builtin_panel_url();
        auto text = url ? url->host_text() : std::nullopt;
        return text ? std::string(*text) : std::string();
    }();
    return host;
}

bool is_on_host(const weburl::Url& address, std::string_view host) {
    auto text = address.host_text();
    return !host.empty() && text && *text == host;
}

bool is_on_panel_host(const weburl::Url& address) { return is_on_host(address, panel_host()); }

bool is_https_on_panel_host(const weburl::Url& address) {
    return address.scheme() == "https" && is_on_panel_host(address);
}

}  // namespace kavel::shell

#include "main/addresses.h"

#include <context/build_settings.h>
#include <weburl/url.h>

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
    if (!parsed || parsed->scheme() != "https") return false;
    auto host = parsed->host_text();
    return host && !panel_host().empty() && *host == panel_host();
}

}  // namespace

const std::string& builtin_panel_address() {
    static const std::string address(kavel::settings::builtin_panel_address());
    return address;
}

const std::string& start_address() {
    return start_address_storage();
}

void choose_start_address(const char* first_argument) {
    if (first_argument && acceptable_start(first_argument))
        start_address_storage() = first_argument;
    else
        start_address_storage() = builtin_panel_address();
}

const std::string& panel_host() {
    static const std::string host = [] {
        auto parsed = weburl::parse(builtin_panel_address());
        if (!parsed) return std::string();
        auto text = parsed->host_text();
        return text ? std::string(*text) : std::string();
    }();
    return host;
}

}  // namespace kavel::shell

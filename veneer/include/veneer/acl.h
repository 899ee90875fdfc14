// The access check: which command a window, web view and page origin may call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <kavel/result.h>
#include <weburl/address_pattern.h>
#include <weburl/url.h>

namespace veneer {

// Pages served by the framework itself (veneer://localhost) run in the local context.
struct LocalContext {};
// Pages from anywhere else are remote and matched against an address pattern.
struct RemoteContext {
    weburl::AddressPattern pattern;
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

// One grant of one command.
struct CommandGrant {
    ExecutionContext context;
    std::vector<std::string> window_patterns;   // label globs
    std::vector<std::string> webview_patterns;  // label globs, tried first
    std::optional<std::uint64_t> scope_id;
};

using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct AccessTable {
    GrantMap allowed;
    GrantMap denied;
    // When false, the table does not speak for the application's own
    // commands: one that no grant admits still goes through (with no grants)
    // unless it is denied; "plugin:" commands are held to the table always.
    bool covers_own_commands = true;
};

// Where the calling page is: local, or remote with its address (none when the
// web view has no address or it does not parse; such a page matches no grant).
struct CallOrigin {
    bool local = false;
    std::optional<weburl::Url> address;
};

// The origin of a page at `current_address`: local for the framework's own
// scheme and host, remote otherwise.
CallOrigin origin_of(std::string_view current_address);

// "Command {} not allowed by ACL" with the whole command name.
std::string not_allowed_text(std::string_view command);

// The grants that admit the call, or the refusal text.
kavel::Result<std::vector<const CommandGrant*>, std::string> check_access(const AccessTable& table,
                                                                          std::string_view command,
                                                                          std::string_view window_label,
                                                                          std::string_view webview_label,
                                                                          const CallOrigin& origin);

}  // namespace veneer

/*
 * Decides whether a page may call a command. origin_of turns the page's address into a local or
 * remote origin, and check_access weighs that origin and the labels against the table's grants,
 * denials first. Success carries pointers into the table, so they hold only while its grants stay
 * in place.
 */
#include <veneer/acl.h>

#include <algorithm>

#include <veneer/assets.h>
#include <veneer/plugin.h>
#include <weburl/label_glob.h>

namespace veneer {

namespace {

// The origin's kind must agree with the grant's: a local page never matches a remote grant, nor a
// remote page a local one. An origin that is neither local nor has an address matches nothing.
bool context_matches(const CommandGrant& grant, const CallOrigin& origin) {
    if (origin.local) return std::holds_alternative<LocalContext>(grant.context);
    const auto* remote = std::get_if<RemoteContext>(&grant.context);
    return remote && origin.address && remote->pattern.matches(*origin.address);
}

bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return weburl::label_glob_matches(pattern, label); });
}

// One matching label of either kind is enough. An empty pattern list matches nothing, so a grant
// with both lists empty admits no page.
bool labels_match(const CommandGrant& grant, std::string_view window_label, std::string_view webview_label) {
    return any_glob_matches(grant.webview_patterns, webview_label) ||
           any_glob_matches(grant.window_patterns, window_label);
}

}  // namespace

CallOrigin origin_of(std::string_view current_address) {
    auto parsed = weburl::parse(current_address);
    if (!parsed) return {};
    const weburl::Url& url = parsed.value();
    // The framework serves its embedded pages there; only they run locally.
    if (url.scheme() == kAssetScheme && url.hostname() == kAssetHost) return {.local = true, .address = std::nullopt};
    // url refers into parsed, so it must not be read after this move.
    return {.local = false, .address = std::move(parsed).value()};
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

kavel::Result<std::vector<const CommandGrant*>, std::string> check_access(const AccessTable& table,
                                                                          std::string_view command,
                                                                          std::string_view window_label,
                                                                          std::string_view webview_label,
                                                                          const CallOrigin& origin) {
    // A denial needs only the page's context: labels cannot lift it.
    if (auto denied = table.denied.find(command); denied != table.denied.end()) {
        for (const CommandGrant& grant : denied->second)
            if (context_matches(grant, origin)) return kavel::fail(not_allowed_text(command));
    }

    std::vector<const CommandGrant*> admitted;
    if (auto allowed = table.allowed.find(command); allowed != table.allowed.end()) {
        // The loop goes on after the first match because the caller receives every grant that
        // applies.
        for (const CommandGrant& grant : allowed->second)
            if (context_matches(grant, origin) && labels_match(grant, window_label, webview_label))
                admitted.push_back(&grant);
    }
    if (!admitted.empty()) return admitted;

    // A table that does not cover the application's own commands leaves them
    // to the application; framework commands are always checked.
    if (command.starts_with(kPluginPrefix) || table.covers_own_commands) return kavel::fail(not_allowed_text(command));
    // The list is empty here, so this success means that no grant applied, unlike the return
    // above.
    return admitted;
}

}  // namespace veneer

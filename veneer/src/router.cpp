/*
 * Takes one command call from the outcome of its access check to an answer. A refusal is passed
 * back at once; otherwise the grants go into the call and the command's name picks a plugin or the
 * application's handler. When either returns false, the call is rejected as not found.
 */
#include "router.h"

#include <cstdio>
#include <exception>

#include <veneer/acl.h>
#include <veneer/app.h>
#include <veneer/plugin.h>

#include "app_state.h"

namespace veneer::detail {

namespace {

void dispatch(AppState& app, Invoke& call) {
    std::string_view name = call.command;
    if (name.starts_with(kPluginPrefix)) {
        std::string_view rest = name.substr(kPluginPrefix.size());
        // After the prefix, `store|get` gives plugin `store` and command `get`; with no bar, the
        // whole rest is the plugin name and the command is empty.
        auto bar = rest.find('|');
        std::string_view plugin_name = rest.substr(0, bar);
        std::string_view command = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        Plugin* plugin = app.find_plugin(plugin_name);
        if (!plugin) {
            call.responder.reject("plugin " + std::string(plugin_name) + " not found");
            return;
        }
        AppHandle handle(app.shared_from_this());
        if (!plugin->handle(command, call, handle)) call.responder.reject(not_found_text(command));
        return;
    }
    AppHandle handle(app.shared_from_this());
    if (!app.handler || !app.handler(call, handle)) call.responder.reject(not_found_text(name));
}

}  // namespace

void route_call(AppState& app, Invoke call, kavel::Result<std::vector<const CommandGrant*>, std::string> admitted) {
    if (!admitted) {
        call.responder.reject(admitted.error());
        return;
    }
    call.grants = std::move(admitted).value();
    // If the handler answered before it threw, the reject below does nothing: a responder delivers
    // its first answer.
    try {
        dispatch(app, call);
    } catch (const std::exception& e) {
        // A handler that throws still answers the page, with what it said.
        call.responder.reject(e.what());
    }
}

}  // namespace veneer::detail

// A core plugin: carries out the "plugin:NAME|command" calls of one name.
#pragma once

#include <string_view>

#include <veneer/ipc.h>

namespace veneer {

// The name a page calls a plugin's command by: this prefix, the plugin's
// name, "|" and the command ("plugin:window|title").
inline constexpr std::string_view kPluginPrefix = "plugin:";

class AppHandle;

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Carries out `command` (the part after "|") and answers the call; false
    // when it is not one of this plugin's commands ("Command {} not found").
    virtual bool handle(std::string_view command, Invoke& call, AppHandle& app) = 0;
};

}  // namespace veneer

// What the core plugins share: a plugin made of a table of commands, and the
// window a command is about. Their arguments come through veneer::args.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <veneer/app.h>
#include <veneer/args.h>
#include <veneer/plugin.h>

namespace veneer::detail {

struct WindowState;

// Every command of a core plugin runs on the main thread, where calls
// arrive, and answers at once.
using Command = std::function<Answer(Invoke&, AppHandle&)>;

class CommandPlugin final : public Plugin {
public:
    CommandPlugin(std::string name, std::map<std::string, Command, std::less<>> commands)
        : name_(std::move(name)), commands_(std::move(commands)) {}

    std::string_view name() const override { return name_; }
    bool handle(std::string_view command, Invoke& call, AppHandle& app) override;

private:
    std::string name_;
    std::map<std::string, Command, std::less<>> commands_;
};

// The window that a query is about: the one its optional "label" names, or
// the calling window.
args::Arg<std::shared_ptr<WindowState>> target_window(const Invoke& call, AppHandle& app);
// The window whose page made the call, for commands that change a window:
// a page changes only its own. Null once that window is closed.
std::shared_ptr<WindowState> calling_window(const Invoke& call, AppHandle& app);
std::string window_not_found(std::string_view label);

}  // namespace veneer::detail

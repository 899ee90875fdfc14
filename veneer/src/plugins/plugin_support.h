// What the core plugins share: a plugin made of a table of commands, the
// argument kinds that veneer::args does not take, and the window a query is
// about.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// "invalid args `key` for command `name`: detail", as veneer::args words it.
std::string arg_error(const Invoke& call, std::string_view key, std::string_view detail);

// The member `key` of the call's named arguments, or null when absent or null.
args::Arg<const Json*> optional_member(const Invoke& call, std::string_view key);
args::Arg<std::uint64_t> required_u64(const Invoke& call, std::string_view key);
args::Arg<double> required_number(const Invoke& call, std::string_view key);
args::Arg<std::optional<bool>> optional_bool(const Invoke& call, std::string_view key);
// A JSON array of strings.
args::Arg<std::vector<std::string>> required_text_list(const Invoke& call, std::string_view key);
// A JSON array of integers 0..255.
args::Arg<std::vector<std::uint8_t>> required_byte_list(const Invoke& call, std::string_view key);

// The window that a query is about: the one its optional "label" names, or
// the calling window.
args::Arg<std::shared_ptr<WindowState>> target_window(const Invoke& call, AppHandle& app);
// The window whose page made the call, for commands that change a window:
// a page changes only its own. Null once that window is closed.
std::shared_ptr<WindowState> calling_window(const Invoke& call, AppHandle& app);
std::string window_not_found(std::string_view label);

}  // namespace veneer::detail

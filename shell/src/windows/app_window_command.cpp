// A further desktop standalone on another address of the panel host: a new
// process of this program with that address as its only argument.
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <kavel/os_error.h>
#include <veneer/args.h>

#include "core/child_process.h"
#include "core/command_bodies.h"
#include "windows/panel_address_argument.h"

namespace kavel::shell {
namespace {

kavel::Result<std::string> this_executable() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n < 0) return kavel::fail(os_error_text(errno));
    if (n == sizeof path) return kavel::fail(os_error_text(ENAMETOOLONG));
    return std::string(path, static_cast<std::size_t>(n));
}

kavel::Status open_app_window(const std::string& url) {
    KAVEL_TRY(auto address, panel_address_argument(url, {.no_panel_address = "kavel_open_app_window: no panel address",
                                                         .bad_address = "bad address",
                                                         .foreign_host = "foreign host refused"}));
    KAVEL_TRY(auto program, this_executable());
    // The parser's form: scheme and host in lower case.
    return start_detached(program, {std::string(address.href())}, ChildStreams{.quiet = false});
}

}  // namespace

veneer::Answer kavel_open_app_window(veneer::Invoke& call, veneer::AppHandle&) {
    KAVEL_TRY(auto url, veneer::args::required_text(call, "url"));
    KAVEL_RETURN_IF_ERROR(open_app_window(url));
    return veneer::Json(nullptr);
}

}  // namespace kavel::shell

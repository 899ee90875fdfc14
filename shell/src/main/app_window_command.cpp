// A further desktop standalone on another address of the panel host: a new
// process of this program with that address as its only argument.
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <kavel/os_error.h>
#include <veneer/args.h>
#include <weburl/url.h>

#include "main/addresses.h"
#include "main/child_process.h"
#include "main/command_bodies.h"

namespace kavel::shell {
namespace {

kavel::Result<std::string> own_executable() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n < 0) return kavel::fail(os_error_text(errno));
    if (n == sizeof path) return kavel::fail(os_error_text(ENAMETOOLONG));
    return std::string(path, static_cast<std::size_t>(n));
}

kavel::Status open_app_window(const std::string& url) {
    if (!builtin_panel_url()) return kavel::fail("kavel_open_app_window: no panel address");
    auto address = weburl::parse(url);
    if (!address) return kavel::fail("bad address");
    if (!is_https_on_panel_host(*address)) return kavel::fail("foreign host refused");
    KAVEL_TRY(auto program, own_executable());
    // The parser's form: scheme and host in lower case.
    return start_detached(program, {std::string(address->href())}, ChildStreams{.quiet = false});
}

}  // namespace

veneer::Answer kavel_open_app_window(veneer::Invoke& call, veneer::AppHandle&) {
    KAVEL_TRY(auto url, veneer::args::required_text(call, "url"));
    KAVEL_RETURN_IF_ERROR(open_app_window(url));
    return veneer::Json(nullptr);
}

}  // namespace kavel::shell

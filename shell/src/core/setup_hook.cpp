#include "core/setup_hook.h"

#include <kavel/beside.h>
#include <kavel/fatal.h>
#include <page_script/desktop_init_script.h>
#include <weburl/url.h>

#include "core/detached_thread.h"
#include "core/locale_variables.h"
#include "core/media_permissions.h"
#include "core/page_script_prefix.h"
#include "signin/signin_log.h"
#include "signin/signin_switch.h"
#include "signin/signout_watch.h"
#include "signin/start_decision.h"
#include "update/update_slot.h"

namespace kavel::shell {
namespace {

bool starts_with_http(std::string_view address) { return address.starts_with("http"); }

// An external address for "http..." texts; anything else (a start address
// kept as typed with a capital scheme or leading blanks) opens the
// application page.
veneer::StartPage start_page_for(const std::string& load_address) {
    if (!starts_with_http(load_address)) return veneer::AppPage{"index.html"};
    auto parsed = weburl::parse(load_address);
    if (!parsed) fatal("invalid start address: " + parsed.error().description);
    return veneer::ExternalPage{*std::move(parsed)};
}

std::string decide_load_address(const veneer::AppHandle& app, const std::string& start) {
    if (!shared_signin_enabled()) {
        signin_log("start: off");
        return start;
    }
    // The decision waits on the keyring, the lock and the platform; what the
    // main window needs first of the window layer loads meanwhile, here.
    std::future<std::string> decision = kavel::run_beside([&start] { return start_shared_session(start); });
    app.prepare_first_window();
    return decision.get();
}

void start_signout_watch(const veneer::Window& main_window, const std::string& start) {
    // A registration that cannot be queued only loses the focus trigger.
    (void)main_window.on_event(signout_focus_listener(main_window, start));
    run_on_detached_thread(watch_signout_loop, main_window, start);
}

}  // namespace

kavel::Status setup_main_window(veneer::AppHandle& app, SetupCapture capture) {
    app.manage(UpdateSlot{});

    const std::string& start = capture.start_address;
    std::string load_address = decide_load_address(app, start);
    std::string script = main_window_init_script(start, boot_language(read_locale_variables()),
                                                 kavel::page_script::desktop_init_script());

    veneer::WindowBuilder builder("main", start_page_for(load_address));
    builder.title(std::move(capture.title))
        .inner_size({1280, 800})
        .min_inner_size({480, 360})
        .maximized(true)
        .visible(true)
        .focused(true)
        .drag_drop(false)
        .initialization_script(std::move(script), true);
    KAVEL_TRY(veneer::Window window, builder.build(app));

    // Both run at once, here on the main thread; a window already gone just
    // skips them.
    (void)window.with_webview(enable_webview_media);
    // A start address that begins with "http" is on the panel host (it is
    // the built-in address or was accepted as https on that host), so the
    // policy compares with the panel host.
    if (starts_with_http(start)) (void)connect_permission_handler(window);

    if (shared_signin_enabled()) start_signout_watch(window, start);
    return {};
}

}  // namespace kavel::shell

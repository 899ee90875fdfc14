// A small application on veneer for the end-to-end tests, with the
// test-hosts addresses: one window on the address given, and a few commands
// that exercise the framework's paths (inline, task, worker-thread window
// operations, native events).
//
//   veneer_testapp [--label LABEL] [--app-page] [--page-script] [--load-on-signal ADDRESS
//                  [--load-on-entry PREFIX]] URL
//
// --page-script injects the desktop page script after a prefix naming URL as
// the panel address, and answers the speech probe as available.
// --load-on-signal makes the native side load ADDRESS into the window on
// SIGUSR2, as an application's own reset of its window does, while the page
// there goes on running until the new one commits. --load-on-entry makes it
// load ADDRESS also when the first history entry whose address starts with
// PREFIX is added: the web process adds it as that document commits, just
// before this process hears of the commit, so a page-initiated load commits
// while the native one is pending.
#include <glib-unix.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <kavel/fatal.h>
#include <veneer/app.h>
#include <veneer/args.h>

#include <page_script/desktop_init_script.h>
#include <webkit2/webkit2.h>

namespace {

using veneer::Json;

const char* const kWindowPatterns[] = {"main", "kavel-battle-*", "private-*"};
const char* const kRemotePatterns[] = {"https://app.kavel.localhost", "https://cdn.kavel.localhost",
                                       "https://*.kavel.localhost"};
const char* const kCommands[] = {
    "echo", "echo_later", "fail", "emit_native", "window_op", "window_state", "open_window", "exit", "bytes_length",
    "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to", "plugin:tray|new",
    "plugin:event|nothing", "tts_available", "tts_speak", "tts_stop",
    // The core plugins' commands that test_plugins.py calls.
    "plugin:app|name", "plugin:app|version", "plugin:app|identifier", "plugin:app|veneer_version",
    "plugin:app|supports_multiple_windows", "plugin:app|register_listener", "plugin:window|title",
    "plugin:window|inner_size", "plugin:window|is_maximized", "plugin:window|internal_toggle_maximize",
    "plugin:window|scene_identifier", "plugin:window|get_all_windows", "plugin:window|available_monitors",
    "plugin:webview|webview_position", "plugin:webview|webview_size", "plugin:webview|internal_toggle_devtools",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname",
    "plugin:path|is_absolute", "plugin:path|resolve", "plugin:path|resolve_directory", "plugin:image|new",
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|size", "plugin:image|rgba",
    "plugin:resources|close", "plugin:menu|new", "plugin:menu|append", "plugin:menu|insert", "plugin:menu|items",
    "plugin:menu|get", "plugin:menu|remove_at", "plugin:menu|text", "plugin:menu|set_text", "plugin:menu|is_checked",
    "plugin:menu|set_checked", "plugin:menu|set_accelerator", "plugin:menu|set_as_window_menu",
    "plugin:menu|create_default", "plugin:menu|popup"};

std::vector<veneer::CommandGrant> grants() {
    std::vector<std::string> windows(std::begin(kWindowPatterns), std::end(kWindowPatterns));
    std::vector<veneer::CommandGrant> out;
    out.push_back({veneer::LocalContext{}, windows, {}, std::nullopt});
    for (const char* text : kRemotePatterns) {
        auto pattern = weburl::AddressPattern::compile(text);
        if (!pattern) kavel::fatal(std::string("bad pattern ") + text);
        out.push_back({veneer::RemoteContext{*pattern}, windows, {}, std::nullopt});
    }
    return out;
}

// The application page calls a command and posts the outcome to the sample
// platform, as the scenario pages do.
constexpr std::string_view kIndexPage = R"(<!doctype html>
<html><body>local page<script>
(async () => {
  let outcome;
  try {
    outcome = {ok: true, value: await window.__VENEER__.core.invoke('echo', {local: true})};
  } catch (error) {
    outcome = {ok: false, error: String(error)};
  }
  await fetch('https://app.kavel.localhost:8443/__results', {method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({name: 'local', origin: location.origin, ...outcome})});
})();
</script></body></html>
)";

class PageAssets final : public veneer::AssetProvider {
public:
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        if (path != "/index.html") return std::nullopt;
        return std::vector<std::uint8_t>(kIndexPage.begin(), kIndexPage.end());
    }
};

veneer::Context make_context() {
    veneer::Context context;
    context.product_name = "veneer-testapp";
    context.version = "0.1.0";
    context.identifier = "localhost.kavel.testapp";
    for (const char* command : kCommands) context.access.allowed.emplace(command, grants());
    context.assets = std::make_shared<PageAssets>();
    return context;
}

Json window_state(const veneer::Window& w) {
    auto size = w.inner_size();
    return Json{{"label", w.label()},
                {"maximized", w.is_maximized().value_or(false)},
                {"fullscreen", w.is_fullscreen().value_or(false)},
                {"decorated", w.is_decorated().value_or(false)},
                {"visible", w.is_visible().value_or(false)},
                {"focused", w.is_focused().value_or(false)},
                {"width", size ? size->width : -1},
                {"height", size ? size->height : -1},
                {"title", w.title().value_or("")},
                {"url", w.url().value_or("")}};
}

kavel::Status run_window_op(const veneer::Window& w, const std::string& op) {
    if (op == "maximize") return w.maximize();
    if (op == "unmaximize") return w.unmaximize();
    if (op == "fullscreen") return w.set_fullscreen(true);
    if (op == "unfullscreen") return w.set_fullscreen(false);
    if (op == "frameless") return w.set_decorations(false);
    if (op == "framed") return w.set_decorations(true);
    if (op == "size") return w.set_inner_size({700, 500});
    if (op == "center") return w.center();
    if (op == "close") return w.close();
    if (op == "focus") return w.focus();
    return kavel::fail("unknown op");
}

// Commands run inline, on the main thread, except where a thread is the point.
bool handle(veneer::Invoke& call, const veneer::AppHandle& app) {
    const std::string& name = call.command;
    if (name == "echo") {
        if (auto* json = std::get_if<Json>(&call.payload)) call.responder.resolve(*json);
        return true;
    }
    if (name == "bytes_length") {
        auto* bytes = std::get_if<veneer::Bytes>(&call.payload);
        if (!bytes) return call.responder.reject("expected bytes"), true;
        unsigned sum = 0;
        for (auto b : *bytes) sum += b;
        call.responder.resolve(Json{{"length", bytes->size()}, {"sum", sum}});
        return true;
    }
    if (name == "tts_available") {
        call.responder.resolve(true);
        return true;
    }
    if (name == "tts_speak" || name == "tts_stop") {
        // What the bridge asked for is echoed as an event, for the test to see.
        Json args = std::get_if<Json>(&call.payload) ? std::get<Json>(call.payload) : Json(nullptr);
        app.emit("spoken", Json{{"command", name}, {"args", args}});
        call.responder.resolve(nullptr);
        return true;
    }
    if (name == "fail") {
        call.responder.reject("failed on purpose");
        return true;
    }
    if (name == "echo_later") {
        // Answered from another thread, after the handler has returned.
        std::thread([call = std::move(call)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (auto* json = std::get_if<Json>(&call.payload)) call.responder.resolve(*json);
        }).detach();
        return true;
    }
    if (name == "emit_native") {
        auto event = veneer::args::required_text(call, "event");
        if (!event) return call.responder.reject(event.error()), true;
        const auto& payload = std::get<Json>(call.payload);
        Json data = payload.contains("payload") ? payload["payload"] : Json(nullptr);
        std::thread([app, event = *event, data] { app.emit(event, data); }).detach();
        call.responder.resolve(nullptr);
        return true;
    }
    if (name == "window_op" || name == "window_state") {
        // The window is touched from a task on the run time, never the main thread.
        auto op = name == "window_op" ? veneer::args::required_text(call, "op") : kavel::Result<std::string>("");
        if (!op) return call.responder.reject(op.error()), true;
        auto label = veneer::args::optional_text(call, "label");
        bool query = name == "window_state";
        app.runtime().spawn([app, call = std::move(call), op = *op, label = label.value_or(std::nullopt),
                             query]() -> veneer::Task<void> {
            auto target = label ? app.get_window(*label) : std::optional<veneer::Window>(call.window);
            if (!target) {
                call.responder.reject("no such window");
                co_return;
            }
            if (query) {
                call.responder.resolve(window_state(*target));
                co_return;
            }
            auto status = run_window_op(*target, op);
            if (status)
                call.responder.resolve(nullptr);
            else
                call.responder.reject(status.error());
        });
        return true;
    }
    if (name == "open_window") {
        auto label = veneer::args::required_text(call, "label");
        auto url = veneer::args::required_text(call, "url");
        if (!label || !url) return call.responder.reject(!label ? label.error() : url.error()), true;
        auto parsed = weburl::parse(*url);
        if (!parsed) return call.responder.reject("bad address"), true;
        auto built = veneer::WindowBuilder(*label, veneer::ExternalPage{*parsed}).title(*label).build(app);
        if (built)
            call.responder.resolve(nullptr);
        else
            call.responder.reject(built.error());
        return true;
    }
    if (name == "exit") {
        call.responder.resolve(nullptr);
        std::thread([app] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            app.request_exit(3);
        }).detach();
        return true;
    }
    return false;
}

// Loads `address` into the window once, when an entry whose address starts
// with `prefix` joins its history.
kavel::Status load_on_history_entry(const veneer::Window& window, const weburl::Url& address, std::string prefix) {
    struct Watch {
        veneer::Window window;
        weburl::Url address;
        std::string prefix;
        bool done = false;
    };
    // Kept for the life of the process, like the web view.
    auto* watch = new Watch{window, address, std::move(prefix)};
    return window.with_webview([watch](WebKitWebView* view) {
        g_signal_connect(webkit_web_view_get_back_forward_list(view), "changed",
                         G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem* added, gpointer, Watch* w) {
                             if (w->done || !added) return;
                             const char* uri = webkit_back_forward_list_item_get_uri(added);
                             if (!uri || !std::string_view(uri).starts_with(w->prefix)) return;
                             w->done = true;
                             (void)w->window.navigate(w->address);
                         }),
                         watch);
    });
}

}  // namespace

// An exception that escapes ends the program, which the tests see as a failure.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    std::string label = "main";
    bool app_page = false;
    bool page_script = false;
    std::string url;
    std::optional<weburl::Url> load_on_signal;
    std::string load_on_entry;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--label") && i + 1 < argc) {
            label = argv[++i];
        } else if (!std::strcmp(argv[i], "--load-on-signal") && i + 1 < argc) {
            auto parsed = weburl::parse(argv[++i]);
            if (!parsed) return std::fprintf(stderr, "bad --load-on-signal address\n"), 2;
            load_on_signal = *parsed;
        } else if (!std::strcmp(argv[i], "--load-on-entry") && i + 1 < argc) {
            load_on_entry = argv[++i];
        } else if (!std::strcmp(argv[i], "--app-page")) {
            app_page = true;
        } else if (!std::strcmp(argv[i], "--page-script")) {
            page_script = true;
        } else {
            url = argv[i];
        }
    }
    veneer::StartPage page = veneer::AppPage{"index.html"};
    if (!app_page) {
        auto parsed = weburl::parse(url);
        if (!parsed) {
            std::fprintf(stderr,
                         "usage: veneer_testapp [--label LABEL] [--app-page] [--page-script] "
                         "[--load-on-signal ADDRESS [--load-on-entry PREFIX]] URL\n");
            return 2;
        }
        page = veneer::ExternalPage{*parsed};
    }

    veneer::Builder builder;
    builder.invoke_handler([](veneer::Invoke& call, veneer::AppHandle& app) { return handle(call, app); });
    builder.setup([&](veneer::AppHandle& app) -> kavel::Status {
        veneer::WindowBuilder window(label, page);
        window.title("veneer test").inner_size({900, 600});
        if (page_script)
            window.initialization_script("window.__KV_PANEL_URL=" + Json(url).dump() + ";\n" +
                                         std::string(kavel::page_script::desktop_init_script()));
        KAVEL_TRY(veneer::Window built, window.build(app));
        if (load_on_signal) {
            // Kept for the life of the process, like the signal source.
            g_unix_signal_add(
                SIGUSR2,
                +[](gpointer data) -> gboolean {
                    auto* load = static_cast<std::pair<veneer::Window, weburl::Url>*>(data);
                    (void)load->first.navigate(load->second);
                    return G_SOURCE_CONTINUE;
                },
                new std::pair<veneer::Window, weburl::Url>(built, *load_on_signal));
            if (!load_on_entry.empty())
                KAVEL_RETURN_IF_ERROR(load_on_history_entry(built, *load_on_signal, load_on_entry));
        }
        // Native listener: pages can reach native code through plugin:event|emit.
        app.listen("to-native", [app](const Json& payload) { app.emit("from-native", payload); });
        return {};
    });
    auto app = builder.build(make_context());
    if (!app) {
        std::fprintf(stderr, "error while running veneer testapp: %s\n", app.error().c_str());
        return 1;
    }
    app->run();
}

/*
 * Turns a web view's load into a printed timestamp and, in invoke mode, a printed mean, then hands
 * back an exit code. A heap-allocated Watch travels as the user data of both load signals and of
 * the script call, so the state outlives watch_page. The paths through the callbacks end in
 * finish, which frees it, so both signal handlers must be disconnected before that.
 */
#include "probe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <webkit2/webkit2.h>

namespace bench {

namespace {

struct Watch {
    Mode mode;
    std::function<void(int)> quit;
    gulong finished = 0;
    gulong failed = 0;
};

void stop_watching(WebKitWebView* view, Watch* watch) {
    g_signal_handler_disconnect(view, watch->finished);
    g_signal_handler_disconnect(view, watch->failed);
}

void finish(Watch* watch, int code) {
    // The callback being run is stored inside the watch, so the delete has to come second. Callers
    // must not touch the watch afterwards.
    watch->quit(code);
    delete watch;
}

void print_line(const char* format, auto... values) {
    std::printf(format, values...);
    // Into a pipe stdout is fully buffered, and a reader waiting for the line would not see it
    // until exit.
    std::fflush(stdout);
}

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void on_bench_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    int code = 0;
    // A rejected promise, such as runBench's throw on a wrong first answer, gives no value but
    // sets error; a value that is not a number leaves error null.
    if (value && jsc_value_is_number(value)) {
        print_line("RESULT us_per_call=%.2f calls=%d\n", jsc_value_to_double(value), watch->mode.calls);
    } else {
        std::fprintf(stderr, "round trips failed: %s\n", error ? error->message : "no number came back");
        code = 1;
    }
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    finish(watch, code);
}

void run_round_trips(WebKitWebView* view, Watch* watch) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "calls", "i", watch->mode.calls);
    webkit_web_view_call_async_javascript_function(view, "return await runBench(calls);", -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
                                                   on_bench_done, watch);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* watch = static_cast<Watch*>(data);
    print_line("LOADED monotonic_ns=%lld\n", monotonic_ns());
    // A later load in the same view must not print again or reach a freed watch.
    stop_watching(view, watch);
    if (watch->mode.invoke)
        run_round_trips(view, watch);
    else
        finish(watch, 0);
}

// A page that did not load must not be timed as one that did.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    std::fprintf(stderr, "%s did not load: %s\n", uri, error->message);
    // WebKit still emits load-changed with WEBKIT_LOAD_FINISHED after a failed load; left
    // connected, that handler would print LOADED and use the deleted watch.
    stop_watching(view, watch);
    finish(watch, 1);
    return TRUE;
}

}  // namespace

std::optional<Mode> parse_mode(int argc, char** argv) {
    if (argc == 2 && !std::strcmp(argv[1], "--startup")) return Mode{false, 0};
    if (argc == 3 && !std::strcmp(argv[1], "--invoke")) {
        char* end = nullptr;
        long calls = std::strtol(argv[2], &end, 10);
        // "10x" fails on the leftover character, an empty argument on end, and an overflowing one
        // on the upper limit, which also lets the value fit an int.
        if (end != argv[2] && *end == '\0' && calls > 0 && calls <= 10000000) return Mode{true, int(calls)};
    }
    std::fprintf(stderr, "usage: %s --startup | --invoke CALLS\n", argc > 0 ? argv[0] : "bench");
    return std::nullopt;
}

void watch_page(WebKitWebView* view, Mode mode, std::function<void(int)> quit) {
    auto* watch = new Watch{mode, std::move(quit)};
    watch->finished = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
    watch->failed = g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), watch);
}

}  // namespace bench

// Which WebKitGTK call names the document that has just committed?
//
// A small program, not a test: it drives one web view through a scenario
// against a server of its own (libsoup, in this process, so that it decides
// to the millisecond when each answer goes out) and prints, at every
// WEBKIT_LOAD_COMMITTED, what each candidate source of the address says,
// beside the address the new document itself reports from a script at
// document start. README.md beside this file says how to run it and what it
// found.
//
//   committed_address_probe SCENARIO [MODE [DELAY_MS]]
//
// The race scenario: the page on panel.localhost navigates itself
// (location.href) to foreign.localhost, another site, while native code loads
// panel.localhost/reset through webkit_web_view_load_uri, whose answer the
// server holds for 1.5 s. MODE says when the native load starts relative to
// the page's navigation:
//   request       when the foreign request reaches the server (answer held DELAY_MS)
//   before-use    in the foreign response's policy decision, before using it
//   after-use     in that decision, just after using it
//   idle          from an idle callback after using it
//   delay         DELAY_MS after using it
//   native-first  the native load first; the page navigates DELAY_MS later
//   listed        when the foreign page's entry joins the history list
// The other scenarios are commits of other kinds: redirect, error, about,
// data, scheme, back, back-uncached, same-document, html.
//
// PROBE_PSON=1 uses a web context that swaps web processes on cross-site
// navigation (the default context, which the framework uses, does not);
// PROBE_PANEL_HOST and PROBE_FOREIGN_HOST change the two host names.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// State shared by the server's handler, the view's signal handlers and the timers. They run on the
// one thread inside gtk_main, so no lock is needed.
static WebKitWebView* view;
static SoupServer* server;
static const char* panel_host = "panel.localhost";
static const char* foreign_host = "foreign.localhost";
static guint port;
static gint64 started_at;
static const char* scenario;
static const char* mode = "";
static int delay_ms;
// The last main-frame response address and the last navigation action's address, copied as text
// because the WebKit objects they come from need not outlive their signal. Longer addresses are
// cut to fit.
static char last_response_uri[2048];
static char last_action_uri[2048];
// Commits seen so far; the scenario's next step waits for the first of them.
static int commits;
// Set by the first native load of the race; later triggers then do nothing.
static gboolean native_started;

// Microseconds to milliseconds: 2500 after the start prints as 2.5. `started_at` must be set
// before the first LOG.
static double now_ms(void) { return (double)(g_get_monotonic_time() - started_at) / 1000.0; }

// Flushes after each line, so output sent to a pipe or file is complete up to the last event even
// if the program is killed.
#define LOG(...)                    \
    do {                            \
        printf("%8.1f ", now_ms()); \
        printf(__VA_ARGS__);        \
        printf("\n");               \
        fflush(stdout);             \
    } while (0)

// Needs `port`, which main reads from the listening server. The caller frees the result with
// g_free, or hands it to load_later, which does.
static char* address(const char* host, const char* path) { return g_strdup_printf("http://%s:%u%s", host, port, path); }

// Reads the process name and parent id from the stat line: "42 (WebKitWebProces) S 17 ..." gives
// that name and 17. Returns 0 when the process has gone or the line does not parse, which also
// ends the caller's walk up the tree.
static int parent_of(int pid, char* name, size_t size) {
    char path[64], text[512];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    char* open = strchr(text, '(');
    // The last ')' is taken because a process name may itself contain one.
    char* close = strrchr(text, ')');
    if (!open || !close) return 0;
    snprintf(name, size, "%.*s", (int)(close - open - 1), open + 1);
    int ppid = 0;
    return sscanf(close + 1, " %*c %d", &ppid) == 1 ? ppid : 0;
}

// The web processes that descend from this one, by process id.
static void web_processes(char* out, size_t size) {
    // Left as an empty string when /proc cannot be opened.
    out[0] = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return;
    struct dirent* entry;
    while ((entry = readdir(proc))) {
        int pid = atoi(entry->d_name);
        // Entries such as "self" or "meminfo" give 0 from atoi and are not processes.
        if (pid <= 0) continue;
        char name[64] = "", ignored[64];
        int ppid = parent_of(pid, name, sizeof name);
        if (!strstr(name, "WebProces")) continue;  // the kernel keeps 15 characters of it
        while (ppid > 1 && ppid != getpid()) ppid = parent_of(ppid, ignored, sizeof ignored);
        // The walk stops at this process, at process 1, or at 0 for a parent that has gone. Going
        // up through the ancestors finds a web process even when a helper process stands between
        // it and this one.
        if (ppid != getpid()) continue;
        size_t used = strlen(out);
        // strlen keeps `used` below `size`, so the subtraction cannot wrap; a full buffer cuts the
        // list short.
        snprintf(out + used, size - used, "%s%d", used ? "," : "", pid);
    }
    closedir(proc);
}

// ---- the server ----------------------------------------------------------

static const char* page_body(const char* name) {
    // One buffer for every page, overwritten by the next call, so a caller has to copy the text
    // before then.
    static char body[512];
    snprintf(body, sizeof body, "<!doctype html><html><head><title>%s</title></head><body>%s</body></html>", name,
             name);
    return body;
}

static void answer(SoupServerMessage* msg, const char* name) {
    const char* body = page_body(name);
    soup_server_message_set_status(msg, 200, NULL);
    // Keeps the answers out of the HTTP cache, so loading the same address again sends a request
    // that the log can show.
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
    // The copy is needed because `body` is reused: while /reset is held, the foreign page may be
    // written into the same buffer.
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, body, strlen(body));
}

// Timer callback that lets a held answer go out, then drops the reference `hold` took. It runs
// once per held message.
static gboolean release(gpointer data) {
    SoupServerMessage* msg = data;
    LOG("server: answers %s", g_uri_get_path(soup_server_message_get_uri(msg)));
    soup_server_message_unpause(msg);
    g_object_unref(msg);
    return G_SOURCE_REMOVE;
}

// Fills in the whole response first and then pauses the message, so that `release` has nothing
// left to do but unpause it.
static void hold(SoupServerMessage* msg, const char* name, int ms) {
    answer(msg, name);
    soup_server_message_pause(msg);
    // The extra reference keeps the message alive until the timer fires, even if the client gives
    // up on the request meanwhile.
    g_timeout_add(ms, release, g_object_ref(msg));
}

static void start_native_load(const char* why);

static void handle(SoupServer* s, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer data) {
    (void)s;
    (void)query;
    (void)data;
    const char* host = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Host");
    LOG("server: request %s%s", host ? host : "?", path);
    if (!strcmp(path, "/reset")) {
        hold(msg, "reset", 1500);
    } else if (!strcmp(path, "/foreign")) {
        if (!strcmp(mode, "request")) {
            // Started before the foreign answer is held, so the native load is issued while the
            // page's own navigation still has no response.
            start_native_load("the foreign request reached the server");
            hold(msg, "foreign", delay_ms);
        } else {
            answer(msg, "foreign");
        }
    } else if (!strcmp(path, "/redirect")) {
        char* to = address(foreign_host, "/foreign");
        soup_server_message_set_redirect(msg, 302, to);
        g_free(to);
    } else {
        // Other paths answer with a page named after themselves: "/start" gives "start".
        answer(msg, path + 1);
    }
}

// ---- the candidates --------------------------------------------------------

static const char* or_none(const char* text) { return text ? text : "(null)"; }

// Reads the candidates in one go without returning to the main loop, so the values belong to the
// same moment. The resource, its response and the history item can each be absent and then print a
// placeholder.
static void report_candidates(const char* when) {
    WebKitWebResource* main = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* main_response = main ? webkit_web_resource_get_response(main) : NULL;
    WebKitBackForwardListItem* item =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
    LOG("%s: get_uri=%s", when, or_none(webkit_web_view_get_uri(view)));
    LOG("%s: main_resource=%s", when, main ? or_none(webkit_web_resource_get_uri(main)) : "(no resource)");
    LOG("%s: main_resource_response=%s", when,
        main_response ? or_none(webkit_uri_response_get_uri(main_response)) : "(no response)");
    LOG("%s: last_response_decision=%s", when, last_response_uri[0] ? last_response_uri : "(none)");
    LOG("%s: last_navigation_action=%s", when, last_action_uri[0] ? last_action_uri : "(none)");
    LOG("%s: back_forward_current=%s", when, item ? or_none(webkit_back_forward_list_item_get_uri(item)) : "(none)");
    char pids[256];
    // Comparing this list between commits shows whether a navigation moved to another web process.
    web_processes(pids, sizeof pids);
    LOG("%s: web processes=%s loading=%d", when, pids, webkit_web_view_is_loading(view));
}

// ---- the scenario ------------------------------------------------------------

static gboolean native_load_now(gpointer why) {
    // `why` is used after the caller has returned, so it must outlive the timer or idle source;
    // the callers pass string literals.
    start_native_load(why);
    return G_SOURCE_REMOVE;
}

static void start_native_load(const char* why) {
    // Policy decisions and requests can come more than once, but the race needs a single native
    // load.
    if (native_started) return;
    native_started = TRUE;
    char* target = address(panel_host, "/reset");
    LOG("native: load_uri %s (%s)", target, why);
    webkit_web_view_load_uri(view, target);
    // Shows whether get_uri already names the pending address before anything of it has been
    // committed.
    LOG("native: get_uri right after load_uri=%s", or_none(webkit_web_view_get_uri(view)));
    g_free(target);
}

static gboolean page_navigates(gpointer data) {
    (void)data;
    char* to = address(foreign_host, "/foreign");
    char* script = g_strdup_printf("location.href = '%s'", to);
    LOG("page: location.href = %s", to);
    // Run as a script in the page, so WebKit sees a navigation begun by the page and not a load
    // through the API. No callback is given, so a script error would go unseen.
    webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
    g_free(to);
    return G_SOURCE_REMOVE;
}

// Takes ownership of `uri` and frees it, so callers must pass a heap string, never a literal.
static gboolean load_later(gpointer uri) {
    LOG("native: load_uri %s", (const char*)uri);
    webkit_web_view_load_uri(view, uri);
    g_free(uri);
    return G_SOURCE_REMOVE;
}

static gboolean go_back(gpointer data) {
    (void)data;
    LOG("native: go_back");
    webkit_web_view_go_back(view);
    return G_SOURCE_REMOVE;
}

static gboolean run_script(gpointer script) {
    LOG("page: %s", (const char*)script);
    webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, NULL, NULL);
    return G_SOURCE_REMOVE;
}

// What each scenario does once the first page has finished loading.
static void first_page_finished(void) {
    // The race starts its first step directly, inside the load-changed handler. The scenarios that
    // use timers take their steps after that handler has returned, spaced so that one step can
    // settle before the next.
    if (!strcmp(scenario, "race")) {
        if (!strcmp(mode, "native-first")) {
            start_native_load("before the page navigates");
            g_timeout_add(delay_ms, page_navigates, NULL);
        } else {
            page_navigates(NULL);
        }
    } else if (!strcmp(scenario, "redirect")) {
        g_timeout_add(10, run_script, g_strdup_printf("location.href = 'http://panel.localhost:%u/redirect'", port));
    } else if (!strcmp(scenario, "error")) {
        // Nothing listens on the port after the server's (almost always).
        g_timeout_add(10, load_later, g_strdup_printf("http://%s:%u/refused", foreign_host, port + 1));
        // The same refused address twice: first loaded natively, then at 600 ms navigated to by
        // the page, to compare the two kinds of failure.
        g_timeout_add(600, run_script,
                      g_strdup_printf("location.href = 'http://%s:%u/refused'", foreign_host, port + 1));
    } else if (!strcmp(scenario, "about")) {
        g_timeout_add(10, load_later, g_strdup("about:blank"));
        // Differs from the current address in the fragment alone, so the document stays and no new
        // one is loaded.
        g_timeout_add(600, run_script, g_strdup("location.href = 'about:blank#x'"));
    } else if (!strcmp(scenario, "data")) {
        g_timeout_add(10, load_later, g_strdup("data:text/html,<p>data page</p>"));
    } else if (!strcmp(scenario, "scheme")) {
        g_timeout_add(10, load_later, g_strdup("probe://localhost/index.html"));
    } else if (!strcmp(scenario, "back") || !strcmp(scenario, "back-uncached")) {
        // Foreign page at 10 ms, back to the first page at 800, forward again at 1600, which gives
        // a history move from native code and one from the page.
        g_timeout_add(10, load_later, address(foreign_host, "/foreign"));
        g_timeout_add(800, go_back, NULL);
        g_timeout_add(1600, run_script, g_strdup("history.forward()"));
    } else if (!strcmp(scenario, "same-document")) {
        // The address should go from /start?x=0 to /pushed?x=1, then /pushed?x=1#frag, then back
        // to /pushed?x=1, with the same document throughout.
        g_timeout_add(10, run_script, g_strdup("history.pushState({}, '', '/pushed?x=1')"));
        g_timeout_add(300, run_script, g_strdup("location.hash = 'frag'"));
        g_timeout_add(600, run_script, g_strdup("history.back()"));
    } else if (!strcmp(scenario, "html")) {
        LOG("native: load_html base=http://foreign.localhost/");
        // The content is passed in directly and nothing is requested from the server; the base
        // address alone names the document.
        webkit_web_view_load_html(view, "<p>html</p>", "http://foreign.localhost/");
    }
}

static const char* event_name(WebKitLoadEvent event) {
    switch (event) {
        case WEBKIT_LOAD_STARTED: return "STARTED";
        case WEBKIT_LOAD_REDIRECTED: return "REDIRECTED";
        case WEBKIT_LOAD_COMMITTED: return "COMMITTED";
        case WEBKIT_LOAD_FINISHED: return "FINISHED";
    }
    return "?";
}

static void on_load_changed(WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
    (void)data;
    WebKitWebResource* main = webkit_web_view_get_main_resource(v);
    LOG("load-changed %s get_uri=%s main_resource=%s", event_name(event), or_none(webkit_web_view_get_uri(v)),
        main ? or_none(webkit_web_resource_get_uri(main)) : "(no resource)");
    if (event == WEBKIT_LOAD_COMMITTED) {
        // Counted before the report and before the FINISHED test below, which relies on it.
        ++commits;
        report_candidates("  at commit");
    }
    // A later load that finishes without committing leaves `commits` at 1, so `once` keeps the
    // scenario from starting a second time.
    if (event == WEBKIT_LOAD_FINISHED && commits == 1) {
        static gboolean once;
        if (!once) {
            once = TRUE;
            first_page_finished();
        }
    }
}

static void on_notify_uri(WebKitWebView* v, GParamSpec* property, gpointer data) {
    (void)property;
    (void)data;
    // Placed among the load-changed lines, this shows when get_uri changes relative to the commit.
    LOG("notify::uri %s", or_none(webkit_web_view_get_uri(v)));
}

static gboolean on_load_failed(WebKitWebView* v, WebKitLoadEvent event, const char* uri, GError* error, gpointer d) {
    (void)v;
    (void)d;
    LOG("load-failed at %s: %s (%s)", event_name(event), uri, error->message);
    // FALSE lets WebKit go on to show its own error page, which is the commit the "error" scenario
    // looks at.
    return FALSE;
}

static const char* decision_name(WebKitPolicyDecisionType type) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: return "NAVIGATION_ACTION";
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: return "NEW_WINDOW_ACTION";
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: return "RESPONSE";
    }
    return "?";
}

// Records the address of main-frame responses and of navigation actions for `report_candidates`,
// and starts the native load at the point MODE names. Apart from main-frame responses, decisions
// are left to WebKit by returning FALSE.
static gboolean on_decide_policy(WebKitWebView* v, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    (void)v;
    (void)data;
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        WebKitResponsePolicyDecision* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        gboolean main = webkit_response_policy_decision_is_main_frame_main_resource(r);
        const char* uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(r));
        LOG("decide-policy RESPONSE main=%d response=%s request=%s", main, or_none(uri),
            or_none(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(r))));
        if (!main) return FALSE;
        // Stored before any native load can start below, so the record names the response being
        // decided.
        g_strlcpy(last_response_uri, or_none(uri), sizeof last_response_uri);
        gboolean foreign = uri && strstr(uri, "/foreign");
        if (!strcmp(scenario, "race") && foreign && !strcmp(mode, "before-use"))
            start_native_load("in the foreign response's decision, before use");
        // Called explicitly, not left to the default handler, so that there is a point just before
        // it and one just after it in this function.
        webkit_policy_decision_use(decision);
        if (!strcmp(scenario, "race") && foreign) {
            if (!strcmp(mode, "after-use")) start_native_load("in the foreign response's decision, after use");
            // Runs once the main loop is idle, after this handler has returned to WebKit.
            if (!strcmp(mode, "idle")) g_idle_add(native_load_now, "idle after the foreign response's use");
            if (!strcmp(mode, "delay")) g_timeout_add(delay_ms, native_load_now, "a delay after the foreign use");
        }
        // Tells WebKit the decision has been made here.
        return TRUE;
    }
    // The two remaining decision types are both navigation policy decisions, so the cast holds.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    LOG("decide-policy %s %s type=%d redirect=%d", decision_name(type), or_none(uri),
        webkit_navigation_action_get_navigation_type(action), webkit_navigation_action_is_redirect(action));
    // A new-window action would not navigate this view, so it is logged but not recorded.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        g_strlcpy(last_action_uri, or_none(uri), sizeof last_action_uri);
    return FALSE;
}

// `added` is null when the list changes without a new entry, for example on a move back, so it is
// tested before its address is read.
static void on_back_forward_changed(WebKitBackForwardList* list, WebKitBackForwardListItem* added, gpointer removed,
                                    gpointer data) {
    (void)removed;
    (void)data;
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_current_item(list);
    // The web process adds the history entry as it commits; the commit
    // itself reaches this process just after.
    if (!strcmp(scenario, "race") && !strcmp(mode, "listed") && added &&
        strstr(webkit_back_forward_list_item_get_uri(added), "/foreign"))
        start_native_load("the foreign entry joined the history");
    // Printed after the native load has started, so in "listed" mode the load_uri lines stand
    // above the change that caused them.
    LOG("back-forward changed: added=%s current=%s", added ? webkit_back_forward_list_item_get_uri(added) : "-",
        item ? webkit_back_forward_list_item_get_uri(item) : "-");
}

// Receives what the injected script posts. The text comes from the web process as a message of its
// own, so its line may stand after the commit it belongs to.
static void on_document_message(WebKitUserContentManager* m, WebKitJavascriptResult* result, gpointer data) {
    (void)m;
    (void)data;
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    LOG("document reports: %s", text);
    g_free(text);
}

// Answers any probe: address with the same small page. The stream owns the duplicated text and
// frees it with g_free; the request keeps its own reference to the stream, so the one held here is
// dropped.
static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    const char* body = "<p>own scheme</p>";
    GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(body), (gssize)strlen(body), g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(body), "text/html");
    g_object_unref(stream);
}

static gboolean on_terminated(WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer data) {
    (void)v;
    (void)data;
    LOG("web-process-terminated %d", reason);
    return FALSE;
}

// Ends the run at a fixed time, with a last report of the candidates to set beside those taken at
// the commits.
static gboolean quit(gpointer data) {
    (void)data;
    LOG("end: document reports follow from the last one above");
    report_candidates("  at end");
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: committed_address_probe SCENARIO [MODE [DELAY_MS]]\n");
        return 2;
    }
    // Taken before gtk_init, which may remove options it knows from argv. The strings themselves
    // last as long as the process, so keeping the pointers is fine.
    scenario = argv[1];
    if (argc > 2) mode = argv[2];
    // Text that is not a number gives 0, the same as leaving the argument out.
    if (argc > 3) delay_ms = atoi(argv[3]);
    gtk_init(&argc, &argv);
    if (getenv("PROBE_PANEL_HOST")) panel_host = getenv("PROBE_PANEL_HOST");
    if (getenv("PROBE_FOREIGN_HOST")) foreign_host = getenv("PROBE_FOREIGN_HOST");
    started_at = g_get_monotonic_time();
    LOG("scenario %s %s %d, WebKitGTK %u.%u.%u", scenario, mode, delay_ms, webkit_get_major_version(),
        webkit_get_minor_version(), webkit_get_micro_version());

    server = soup_server_new(NULL, NULL);
    GError* error = NULL;
    // Port 0 lets the system pick a free port, on the loopback interface alone. With IPv4 only
    // there is one listener, so the first URI below carries the port to use.
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        fprintf(stderr, "listen: %s\n", error->message);
        return 1;
    }
    // With no path given, the handler receives every request.
    soup_server_add_handler(server, NULL, handle, NULL, NULL);
    GSList* uris = soup_server_get_uris(server);
    port = g_uri_get_port(uris->data);
    g_slist_free_full(uris, (GDestroyNotify)g_uri_unref);

    // The default context, as the framework uses, does not swap processes on
    // cross-site navigation; PROBE_PSON=1 tries a context that does.
    const char* pson = getenv("PROBE_PSON");
    WebKitWebContext* context =
        pson && !strcmp(pson, "1")
            ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "process-swap-on-cross-site-navigation-enabled", TRUE, NULL)
            : webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "probe", on_scheme, NULL, NULL);
    // This cache model turns the page cache off, so going back has to load the page again, where
    // "back" may restore it.
    if (!strcmp(scenario, "back-uncached"))
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    // Connected before the name is registered so that no message is missed; the part after "::"
    // must match that name.
    g_signal_connect(manager, "script-message-received::probe", G_CALLBACK(on_document_message), NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "probe");
    // Runs ahead of the page's own scripts and reports location.href, the reference the candidates
    // are compared with. A page restored from the page cache does not run it again, so the
    // pageshow listener reports that case, with `persisted` marking it.
    WebKitUserScript* script = webkit_user_script_new(
        "window.webkit.messageHandlers.probe.postMessage('start of ' + location.href);"
        "addEventListener('pageshow', (e) => window.webkit.messageHandlers.probe.postMessage("
        "  'pageshow of ' + location.href + (e.persisted ? ' (from the page cache)' : '')));",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    // The context and the content manager can be set only at construction, hence g_object_new.
    view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, NULL));
    // Connected before the first load, so its events are logged too.
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    g_signal_connect(view, "notify::uri", G_CALLBACK(on_notify_uri), NULL);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), NULL);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), NULL);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), NULL);
    g_signal_connect(webkit_web_view_get_back_forward_list(view), "changed", G_CALLBACK(on_back_forward_changed), NULL);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);

    // strcmp gives 0 on a match, so "same-document" is the scenario that starts with a query.
    char* first = address(panel_host, strcmp(scenario, "same-document") ? "/start" : "/start?x=0");
    LOG("native: first load %s", first);
    webkit_web_view_load_uri(view, first);
    g_free(first);
    // Counted from here, whatever the scenario is doing: in "delay" mode with DELAY_MS 3000, the
    // reset page held for 1500 ms would come after the end.
    g_timeout_add(4000, quit, NULL);
    gtk_main();
    return 0;
}

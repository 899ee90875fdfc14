/*
 * Builds the application, runs its main loop and ends the process. Builder gathers the parts, and
 * build moves them into one AppState that App and its handles share. run enters either the
 * GtkApplication loop or a plain GTK loop, and both lead to run_setup. request_exit posts a job
 * that stores the code and stops the loop, after which run ends the process instead of returning.
 */
#include <veneer/app.h>

#include <unistd.h>

#include <cstdio>

#include <gtk/gtk.h>

#include <kavel/fatal.h>
#include <kavel/json_text.h>

#include "app_state.h"
#include "asset_scheme.h"
#include "events.h"
#include "plugins/core_plugins.h"
#include "window_state.h"

namespace veneer {

namespace detail {

// The first match wins. build puts the core plugins ahead of the added ones, so a core plugin
// hides an added one of the same name.
Plugin* AppState::find_plugin(std::string_view name) const {
    for (const auto& plugin : plugins)
        if (plugin->name() == name) return plugin.get();
    return nullptr;
}

// The returned pointer shares ownership, so the window stays alive for the caller even if it
// leaves the map once the lock is released.
std::shared_ptr<WindowState> AppState::find_window(std::string_view label) const {
    std::lock_guard lock(windows_mutex);
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
}

namespace {

// The process ends here, without unwinding: worker threads may still be
// inside a blocking job, and nothing they hold needs a destructor to run.
[[noreturn]] void end_process(int code) {
    // _exit skips the usual flushing of stdio buffers, so output still waiting in them would be
    // lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

void run_setup(AppState* app) {
    if (!app->setup) return;
    // The hook leaves the state before it runs. GApplication can emit "activate" again, for
    // instance on a second launch, and that call must find no hook. The explicit null is needed
    // because a moved-from function need not be empty.
    SetupHook hook = std::move(app->setup);
    app->setup = nullptr;  // once
    AppHandle handle(app->shared_from_this());
    kavel::Status status = hook(handle);
    if (!status) kavel::fatal("Failed to setup app: error encountered during setup hook: " + status.error());
    // A setup that opened no window leaves nothing to wait for.
    if (!app->gtk_app && app->windows_empty()) app->quit_loop();
}

void on_activate(GApplication*, gpointer data) { run_setup(static_cast<AppState*>(data)); }

}  // namespace

bool AppState::windows_empty() const {
    std::lock_guard lock(windows_mutex);
    return windows.empty();
}

// The level check avoids calling gtk_main_quit when no gtk_main is running, which GTK reports as a
// critical error.
void AppState::quit_loop() {
    if (gtk_app)
        g_application_quit(G_APPLICATION(gtk_app));
    else if (gtk_main_level() > 0)
        gtk_main_quit();
}

}  // namespace detail

using detail::AppState;

AppHandle::AppHandle(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

const Context& AppHandle::context() const { return state_->context; }

Runtime& AppHandle::runtime() const { return *state_->runtime; }

std::optional<Window> AppHandle::get_window(std::string_view label) const {
    auto window = state_->find_window(label);
    if (!window) return std::nullopt;
    return Window(window);
}

// A snapshot in label order, since the map is sorted by label. Windows added or removed later do
// not change it.
std::vector<Window> AppHandle::windows() const {
    std::lock_guard lock(state_->windows_mutex);
    std::vector<Window> out;
    for (const auto& [label, window] : state_->windows) out.emplace_back(window);
    return out;
}

void AppHandle::emit(std::string_view event, const Json& payload) const {
    detail::deliver_event(*state_, std::string(event), payload, nullptr);
}

void AppHandle::emit(std::string_view event, const OrderedJson& payload) const {
    // The text is made from the ordered payload itself, not from the Json conversion beside it, so
    // it does not depend on Json keeping the key order.
    detail::deliver_event(*state_, std::string(event), kavel::json_text(payload), Json(payload), nullptr);
}

void AppHandle::emit_to(std::string_view target, std::string_view event, const Json& payload) const {
    // deliver_event takes the target by pointer, so this copy has to live until the call ends.
    std::string label(target);
    detail::deliver_event(*state_, std::string(event), payload, &label);
}

ListenerId AppHandle::listen(std::string event, std::function<void(const Json&)> fn) const {
    return state_->events.listen_native(std::move(event), std::move(fn));
}

void AppHandle::unlisten(ListenerId id) const { state_->events.unlisten_native(id); }

void AppHandle::request_exit(int code) const {
    // The job captures its own shared reference, so the state outlives this handle if the job runs
    // later.
    auto state = state_;
    bool queued = state->main.post([state, code] {
        state->exit_code = code;
        state->quit_loop();
    });
    // A job that was not queued would neither store the code nor stop the loop, so the process
    // ends here with the code.
    if (!queued) detail::end_process(code);
}

// The result is dropped on purpose: GTK creates its default settings on the first request, so that
// work is done before a window needs it.
void AppHandle::prepare_first_window() const { (void)gtk_settings_get_default(); }

// emplace leaves an existing entry alone: a second value of the same type is not stored, and the
// result is false.
bool AppHandle::manage_any(std::type_index type, std::shared_ptr<void> value) const {
    std::lock_guard lock(state_->state_mutex);
    return state_->managed.emplace(type, std::move(value)).second;
}

std::shared_ptr<void> AppHandle::state_any(std::type_index type) const {
    std::lock_guard lock(state_->state_mutex);
    auto it = state_->managed.find(type);
    return it == state_->managed.end() ? nullptr : it->second;
}

App::App(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

AppHandle App::handle() const { return AppHandle(state_); }

void App::run() {
    int status = 0;
    if (state_->gtk_app) {
        status = g_application_run(G_APPLICATION(state_->gtk_app), 0, nullptr);
    } else {
        // Without an application id there is no desktop application object:
        // it would only cost a session-bus connection at start. The setup
        // hook runs on the loop's first iteration.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                detail::run_setup(static_cast<AppState*>(data));
                // Removes the idle source, which would otherwise fire again and again.
                return G_SOURCE_REMOVE;
            },
            state_.get(), nullptr);
        gtk_main();
    }
    state_->main.close();
    int code = state_->exit_code.load();
    // A nonzero requested code wins over the loop's status. With a status of 1, request_exit(3)
    // ends the process with 3, but request_exit(0) ends it with 1.
    detail::end_process(code != 0 ? code : status);
}

Builder::Builder() = default;

Builder& Builder::invoke_handler(InvokeHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::runtime_threads(unsigned tasks, unsigned blocking) {
    task_threads_ = tasks;
    blocking_threads_ = blocking;
    return *this;
}

kavel::Result<App> Builder::build(Context context) {
    if (!gtk_init_check(nullptr, nullptr)) kavel::fatal("Failed to initialize GTK: cannot open the display");

    auto state = std::make_shared<AppState>();
    state->context = std::move(context);
    // The handler, hook and plugins are moved out of the builder, so one builder serves for one
    // build.
    state->handler = std::move(handler_);
    state->setup = std::move(setup_);
    state->runtime = std::make_unique<Runtime>(task_threads_, blocking_threads_);
    state->plugins = detail::make_core_plugins();
    for (auto& plugin : plugins_) state->plugins.push_back(std::move(plugin));
    if (state->context.assets) state->context.assets->setup();

    // id stays null unless the context both asks for an id and has one, and run then takes the
    // plain GTK loop. It points into state->context, so that string must not change while id is in
    // use.
    const char* id = state->context.use_application_id && !state->context.identifier.empty()
                         ? state->context.identifier.c_str()
                         : nullptr;
    if (id && !g_application_id_is_valid(id)) return kavel::fail("invalid application id `" + std::string(id) + "`");
    if (id) {
        state->gtk_app = gtk_application_new(id, G_APPLICATION_DEFAULT_FLAGS);
        // The signal gets a raw pointer and holds no reference, so the state must outlive the
        // application object's use of it.
        g_signal_connect(state->gtk_app, "activate", G_CALLBACK(detail::on_activate), state.get());
    }
    detail::register_asset_scheme(*state);
    return App(std::move(state));
}

}  // namespace veneer

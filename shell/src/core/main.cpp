// The program's entry: the command-line sign-in modes, or the desktop
// standalone with its main window and event loop.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <context/app_context.h>
#include <kavel/fatal.h>
#include <kavel/os_error.h>
#include <veneer/app.h>

#include "core/addresses.h"
#include "core/dispatcher.h"
#include "core/setup_hook.h"
#include "core/window_title.h"
#include "signin/cli_hook.h"

namespace {

using kavel::fatal;

// A write to a closed pipe fails instead of ending the process, and a closed
// standard stream is the null device, so no file opened later takes its
// number.
void prepare_process() {
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info;
        if (fstat(fd, &info) == 0 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void set_env_flag_one(const char* name) {
    if (setenv(name, "1", 1) != 0) fatal(std::string("unable to set ") + name + "=1: " + kavel::os_error_text(errno));
}

// Switched off unless the user has chosen otherwise; WebKit reads them when
// it starts, so this comes before the build.
void set_webkit_switches() {
    for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"})
        if (!std::getenv(name)) set_env_flag_one(name);
}

// The generated context is large; it is built on a thread with a stack of
// its own, so that it never depends on the main thread's stack limit.
struct ContextJob {
    std::optional<kavel::context::EmbeddedAssets> assets;
    std::optional<kavel::context::AppContext> context;
};

void* build_context_thread(void* data) {
    pthread_setname_np(pthread_self(), "gen-app-context");
    auto* job = static_cast<ContextJob*>(data);
    job->context.emplace(kavel::context::build_app_context(*std::move(job->assets)));
    job->assets.reset();
    return nullptr;
}

kavel::context::AppContext build_app_context_on_large_stack(kavel::context::EmbeddedAssets assets) {
    constexpr std::size_t kStack = std::size_t{8} * 1024 * 1024;
    ContextJob job;
    job.assets.emplace(std::move(assets));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, kStack);
    pthread_t thread;
    if (error == 0) error = pthread_create(&thread, &attributes, build_context_thread, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) fatal("unable to create thread with 8MiB stack: " + kavel::os_error_text(error));
    pthread_join(thread, nullptr);
    if (!job.context) fatal("the application context was not built");
    return *std::move(job.context);
}

[[noreturn]] void run_desktop_shell(int argc, char** argv) {
    kavel::shell::run_signin_cli_if_requested(argc, argv);

    set_webkit_switches();
    kavel::shell::choose_start_address(argc > 1 ? argv[1] : nullptr);
    std::string title = kavel::shell::window_title_for_locale();

    veneer::Builder builder;
    builder.invoke_handler(kavel::shell::invoke_own_command);
    builder.setup(
        [capture = kavel::shell::SetupCapture{std::move(title), kavel::shell::start_address()}](
            veneer::AppHandle& app) mutable { return kavel::shell::setup_main_window(app, std::move(capture)); });

    auto context = build_app_context_on_large_stack(kavel::context::embedded_assets());
    auto app = builder.build(std::move(context.framework));
    if (!app) fatal("error while running kavel desktop shell: " + app.error());
    app->run();
}

}  // namespace

int main(int argc, char** argv) {
    prepare_process();
    run_desktop_shell(argc, argv);
}

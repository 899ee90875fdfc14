#include "core/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include <kavel/os_error.h>

extern char** environ;

namespace kavel::shell {
namespace {

// posix_spawn's file actions, released on every path.
class FileActions {
public:
    explicit FileActions(ChildStreams streams) {
        posix_spawn_file_actions_init(&actions_);
        if (streams.quiet) {
            posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        }
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

kavel::Result<pid_t> spawn(const std::string& program, const std::vector<std::string>& args, ChildStreams streams) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    FileActions actions(streams);
    pid_t pid = 0;
    // A name without a slash is looked up in PATH; a path is taken as it is.
    int error = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (error != 0) return kavel::fail(os_error_text(error));
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

kavel::Result<int> run_and_wait(const std::string& program, const std::vector<std::string>& args,
                                ChildStreams streams) {
    KAVEL_TRY(pid_t pid, spawn(program, args, streams));
    return wait_for(pid);
}

kavel::Status start_detached(const std::string& program, const std::vector<std::string>& args, ChildStreams streams) {
    KAVEL_TRY(pid_t pid, spawn(program, args, streams));
    try {
        std::thread([pid] { wait_for(pid); }).detach();
    } catch (const std::system_error&) {
        // The child runs all the same, so the start has succeeded; without a
        // reaper it stays a zombie until the shell ends.
    }
    return {};
}

}  // namespace kavel::shell

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/child_process.h"
#include "temp_dir.h"

namespace kavel::shell {
namespace {

using signin::test::TempDir;

bool appears_within(const std::string& path, std::chrono::seconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A detached start succeeds once the program runs, also when no thread can be
// made to reap it. The start runs in a child process under an account of its
// own that may have two tasks: the child process and the program; a reaper
// thread would be a third.
TEST(ChildProcess, AStartedProgramIsReportedAsStarted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to take an account of its own";
    for (bool reaper_possible : {true, false}) {
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
        std::string marker = tmp / "ran";
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // An account that nothing else on the machine runs as.
            uid_t account = 2'000'000'000u + static_cast<uid_t>(::getpid());
            if (::setgid(account) != 0 || ::setuid(account) != 0) ::_exit(10);
            rlimit tasks{2, 2};
            if (!reaper_possible && ::setrlimit(RLIMIT_NPROC, &tasks) != 0) ::_exit(11);
            // Whatever happens, this copy of the test program goes no further.
            try {
                auto started =
                    start_detached("/bin/sh", {"-c", "echo > '" + marker + "'"}, ChildStreams{.quiet = true});
                ::_exit(started ? 0 : 1);
            } catch (...) {
                ::_exit(12);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "reaper possible: " << reaper_possible;
        EXPECT_TRUE(appears_within(marker, std::chrono::seconds(10))) << "reaper possible: " << reaper_possible;
    }
}

TEST(ChildProcess, AProgramThatCannotStartFailsWithTheSystemsText) {
    auto started = start_detached("kavel-no-such-program", {}, ChildStreams{.quiet = true});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kavel::shell

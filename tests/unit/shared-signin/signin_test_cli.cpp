// Test-only program: the command-line sign-in modes with the test-hosts
// settings, plus a few helpers that the process-level tests drive.
//   signin_test_cli [--kavel-signin-state] [--kavel-signout]   the modes, chosen as main does
//   signin_test_cli take-lock TIMEOUT_MS HOLD_MS [LOG [START_MS]]  take device.lock (at wall-clock
//                                                               START_MS), hold it, release
//   signin_test_cli store-record USER_ID REFRESH_TOKEN          store a valid record
//   signin_test_cli delete-record                               delete the record, if any
//   signin_test_cli read-marker                                 read the marker twice (as the watch
//                                                               does), print the value
// Every helper works on signin_dir(), so KAVEL_SIGNIN_DIR points them at a test directory.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <shared_signin/cli_modes.h>
#include <shared_signin/device_lock.h>
#include <shared_signin/signin_context.h>
#include <shared_signin/signin_dir.h>
#include <shared_signin/signout_marker.h>
#include "test_settings.h"

using namespace kavel::signin;
using Clock = std::chrono::steady_clock;

namespace {

// One line per event, appended atomically so that racing processes interleave whole lines.
void log_line(const char* path, const std::string& line) {
    if (!path) return;
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

std::int64_t mono_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

int take_lock(int timeout_ms, int hold_ms, const char* log, long long start_at_ms) {
    // Racers started together begin their attempts at the same instant.
    std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::milliseconds(start_at_ms)));
    auto start = Clock::now();
    auto lock = acquire_device_lock(signin_dir(), std::chrono::milliseconds(timeout_ms));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::string pid = std::to_string(::getpid());
    if (!lock) {
        log_line(log, "busy " + pid + " " + std::to_string(waited) + "\n");
        std::printf("busy %lld\n", static_cast<long long>(waited));
        return 2;
    }
    log_line(log, "enter " + pid + " " + std::to_string(mono_us()) + " " + std::to_string(waited) + "\n");
    std::printf("held %lld\n", static_cast<long long>(waited));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    log_line(log, "leave " + pid + " " + std::to_string(mono_us()) + "\n");
    return 0;
}

int store_record(const char* user, const char* token) {
    auto record = make_shared_record(user, token);
    if (!record) return 3;
    SigninContext context = make_signin_context(test::kTestHosts, signin_dir());
    auto stored = store_shared_record(context, shared_record_to_json(*record));
    if (!stored) {
        std::fprintf(stderr, "store failed\n");
        return 2;
    }
    return 0;
}

int delete_record() {
    SigninContext context = make_signin_context(test::kTestHosts, signin_dir());
    if (!delete_shared_record(context)) {
        std::fprintf(stderr, "delete failed\n");
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool state = false, signout = false;
    for (int i = 0; i < argc; ++i) {
        state = state || std::strcmp(argv[i], kSigninStateOption) == 0;
        signout = signout || std::strcmp(argv[i], kSignoutOption) == 0;
    }
    if (state) return signin_state_mode(test::kTestHosts);
    if (signout) return signout_mode(test::kTestHosts);

    std::string command = argc > 1 ? argv[1] : "";
    if (command == "take-lock" && argc >= 4)
        return take_lock(std::atoi(argv[2]), std::atoi(argv[3]), argc > 4 ? argv[4] : nullptr,
                         argc > 5 ? std::atoll(argv[5]) : 0);
    if (command == "store-record" && argc == 4) return store_record(argv[2], argv[3]);
    if (command == "delete-record" && argc == 2) return delete_record();
    if (command == "read-marker" && argc == 2) {
        (void)read_signed_out_at(signin_dir());
        std::printf("%lld\n", static_cast<long long>(read_signed_out_at(signin_dir())));
        return 0;
    }
    std::fprintf(stderr, "usage: see the comment at the top of signin_test_cli.cpp\n");
    return 64;
}

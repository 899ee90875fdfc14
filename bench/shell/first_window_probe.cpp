// Preloaded into a program by bench/shell/run: notes when the dynamic loader
// has finished (this library's constructor runs once every library is loaded
// and relocated, just before main) and when the program creates its first
// window (its first gtk_window_new, the main window in both the shell and the
// bare program), and writes both, with the process's CPU time so far (all its
// threads) and its thread count, to the file that KAVEL_BENCH_FIRST_WINDOW
// names, as one line:
//
//   loaded <wall ns> <cpu ns>\nwindow <wall ns> <cpu ns> <threads>\n
//
// Wall times are CLOCK_REALTIME, so the runner can subtract the moment it
// started the program. The program's own children (WebKit's processes) never
// see the probe: the constructor takes it out of their environment. A wrapper
// started first (taskset) has no GTK and hands the probe on unchanged.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

char g_path[4096];
char g_loaded[128];

std::int64_t ns(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int thread_count() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
    return count;
}

__attribute__((constructor)) void note_loaded() {
    const long long wall = ns(CLOCK_REALTIME);
    const long long cpu = ns(CLOCK_PROCESS_CPUTIME_ID);
    std::snprintf(g_loaded, sizeof g_loaded, "loaded %lld %lld\n", wall, cpu);
    // A wrapper before the program (taskset) has no GTK: it passes the probe on.
    if (!dlsym(RTLD_NEXT, "gtk_window_new")) return;
    if (const char* path = std::getenv("KAVEL_BENCH_FIRST_WINDOW")) std::snprintf(g_path, sizeof g_path, "%s", path);
    // Nothing else runs yet: the environment may still be changed safely.
    unsetenv("KAVEL_BENCH_FIRST_WINDOW");
    unsetenv("LD_PRELOAD");
}

void write_once() {
    static bool written = false;
    if (written || !g_path[0]) return;
    written = true;
    const long long wall = ns(CLOCK_REALTIME);
    const long long cpu = ns(CLOCK_PROCESS_CPUTIME_ID);
    char line[256];
    int length = std::snprintf(line, sizeof line, "%swindow %lld %lld %d\n", g_loaded, wall, cpu, thread_count());
    int fd = open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!write(fd, line, static_cast<std::size_t>(length));
    close(fd);
}

}  // namespace

// The real one, found after this library in the search order.
extern "C" void* gtk_window_new(int type) {
    write_once();
    using Real = void* (*)(int);
    static auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gtk_window_new"));
    return real(type);
}

// update_memory_bench [MiB]: signs an installer of that size (1024 by
// default) in a folder under $TMPDIR, then checks and copies it the way
// kavel_update_install does, and prints how far the process's peak resident
// memory rose during that step, against the installer's size. Reading the
// whole file into memory, as installs once did, rises by at least the size
// (ratio 1.0); the goal is a few MiB whatever the size.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer_signing.h"
#include "test_update_key.h"
#include "update/update_copy.h"

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// From here on the peak (VmHWM) starts again at the current resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void write_installer(const std::filesystem::path& path, std::size_t mib) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < mib; ++i) {
        for (std::size_t j = 0; j < block.size(); j += 4096) block[j] = static_cast<char>(i + j);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

// Made in a child process, so that the memory it takes is not already
// resident in this one when the install step is measured.
bool make_signed_installer(const std::filesystem::path& path, std::size_t mib) {
    pid_t pid = ::fork();
    if (pid == 0) {
        write_installer(path, mib);
        auto signed_file = kavel::update_signing::sign_installer(kavel::update_key::kPrivateKey, path, path);
        if (!signed_file) std::fprintf(stderr, "%s\n", signed_file.error().c_str());
        ::_exit(signed_file ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    std::string pattern = (std::filesystem::temp_directory_path() / "update-memory-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("mkdtemp"), 1;
    std::filesystem::path scratch = pattern;
    auto folder = kavel::shell::UpdateFolder::create(scratch / "kavel-update");
    if (!folder) return std::fprintf(stderr, "%s\n", folder.error().c_str()), 1;
    std::filesystem::path download = folder->path() / "bench.AppImage";
    if (!make_signed_installer(download, mib)) return 1;
    std::uint64_t size = std::filesystem::file_size(download);

    long before = status_kib("VmRSS");
    reset_peak();
    auto start = std::chrono::steady_clock::now();
    auto copy =
        kavel::shell::copy_verified_installer(*folder, download.filename(), size, kavel::update_key::public_key_hex());
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    long peak = status_kib("VmHWM");
    std::filesystem::remove_all(scratch);
    if (!copy) return std::fprintf(stderr, "%s\n", copy.error().c_str()), 1;

    double growth_mib = static_cast<double>(peak - before) / 1024.0;
    std::printf("installer %zu MiB: checked and copied in %.2f s (%.0f MiB/s)\n", mib, took.count(),
                static_cast<double>(mib) / took.count());
    std::printf(
        "peak memory growth: %.2f MiB, ratio %.4fx the installer's size "
        "(whole-file read: >= 1.0x; goal: a few MiB)\n",
        growth_mib, growth_mib / static_cast<double>(mib));
    return 0;
}

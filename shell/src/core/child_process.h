// Starting the desktop programs that the speech and update commands run:
// found through PATH or given by path, with the shell's environment.
#pragma once

#include <string>
#include <vector>

#include <kavel/result.h>

namespace kavel::shell {

struct ChildStreams {
    bool quiet = true;  // standard output and error on the null device; else inherited
};

// Runs the program and waits for it; its exit code, or -1 when it did not
// end normally. Fails with the operating system's text when it cannot start.
kavel::Result<int> run_and_wait(const std::string& program, const std::vector<std::string>& args, ChildStreams streams);

// Starts the program and never waits for its answer; a thread reaps it so
// that no finished child lingers as a zombie. Succeeds once the program has
// started, even when no thread can be made to reap it.
kavel::Status start_detached(const std::string& program, const std::vector<std::string>& args, ChildStreams streams);

}  // namespace kavel::shell

#include "signin/signin_log.h"

#include <cstdio>
#include <string>

namespace kavel::shell {

void signin_log(std::string_view message) {
    // One write per line, so lines from several threads never interleave.
    std::string line = "[kavel-signin] ";
    line.append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace kavel::shell

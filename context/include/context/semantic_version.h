// A semantic version (major.minor.patch, optional pre-release and build parts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kavel/result.h>

namespace kavel::context {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // after "-", empty when absent
    std::string build;        // after "+", empty when absent

    bool operator==(const SemanticVersion&) const = default;
};

// "1.0.0", "2.1.3-rc.1+build.5"; numbers without leading zeros.
kavel::Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace kavel::context

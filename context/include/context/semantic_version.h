// A semantic version (major.minor.patch, optional pre-release and build parts).
#pragma once

#include <compare>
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

// Which of two versions is the later one: major, minor and patch as numbers,
// then a pre-release before its release, its identifiers one by one (numbers
// as numbers and before words, words in ASCII order, fewer before more). The
// build part plays no part: 1.0.0+7 and 1.0.0 are equal.
std::strong_ordering precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace kavel::context

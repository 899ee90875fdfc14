// A generated corpus of realistic https addresses: platform and other hosts,
// ports now and then, paths of a few words, queries and fragments, some
// percent-escapes. The same seed gives the same corpus on every run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::vector<std::string> make_https_corpus(size_t count, unsigned seed = 20260101);

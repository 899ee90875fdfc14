// Parse throughput: weburl against GLib's g_uri_parse (default and encoded
// flags) and libcurl's curl_url, over the WPT URL inputs, a generated corpus
// of https addresses and the real-world addresses written in the machine's
// documentation. Each parser parses every input and has its components
// ready. Ratios above 1.0 mean weburl is faster.
//
// Usage: weburl_bench                            every set, every parser, timed
//        weburl_bench --only PARSER SET [PASSES]  one parser over one set, PASSES
//                                                 times (1), untimed: for counting
//                                                 instructions under callgrind or
//                                                 sampling under perf record
// PARSER: weburl, glib, glib-encoded, curl; SET: wpt, generated, both, doc.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include <weburl/url.h>

#include "doc_corpus.h"
#include "https_corpus.h"

namespace {

using Inputs = std::vector<std::string>;
// Parses one input, returns a number that depends on the result so the work
// cannot be optimised away.
using ParseOne = std::function<size_t(const std::string&)>;

Inputs wpt_inputs() {
    Inputs inputs;
    std::ifstream file(WPT_URL_TESTDATA);
    if (!file) return inputs;
    for (const auto& entry : nlohmann::json::parse(file)) {
        if (entry.is_object()) inputs.push_back(entry.at("input").get<std::string>());
    }
    return inputs;
}

// One pass of `repeat` times over the inputs, in ns per input.
double time_pass(const Inputs& inputs, const ParseOne& parse_one, size_t repeat, size_t& sink) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t k = 0; k < repeat; ++k) {
        for (const auto& input : inputs) sink += parse_one(input);
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / double(repeat * inputs.size());
}

struct Contender {
    const char* name;
    const char* key;  // its name on the command line
    ParseOne parse_one;
};

struct InputSet {
    const char* title;
    const char* key;
    Inputs inputs;
    size_t repeat;
    // weburl must reach this ratio against curl_url here; 0 when only
    // "faster than every other parser" is asked.
    double curl_goal;
};

// The contenders take turns within each round, so that a slow stretch of
// the machine hits them all alike; each keeps its best round.
void run_set(const InputSet& set, const std::vector<Contender>& contenders) {
    constexpr int rounds = 15;
    size_t sink = 0;
    std::vector<double> best(contenders.size(), 1e300);
    for (const auto& c : contenders) c.parse_one(set.inputs.front());  // lazily built state (ICU, curl)
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            best[i] = std::min(best[i], time_pass(set.inputs, contenders[i].parse_one, set.repeat, sink));
        }
    }
    std::printf("\n%s: %zu inputs, best of %d rounds\n", set.title, set.inputs.size(), rounds);
    for (size_t i = 0; i < contenders.size(); ++i) {
        std::printf("  %-24s %8.1f ns/address\n", contenders[i].name, best[i]);
    }
    for (size_t i = 1; i < contenders.size(); ++i) {
        std::printf("  ratio vs %-22s %5.2fx", contenders[i].name, best[i] / best[0]);
        if (set.curl_goal > 0 && std::strcmp(contenders[i].key, "curl") == 0) {
            std::printf(" (goal >= %.1fx)", set.curl_goal);
        }
        std::printf("\n");
    }
    const double fastest_other = *std::min_element(best.begin() + 1, best.end());
    std::printf("  ratio vs the faster of the others: %.2fx (goal >= 1.0x)   [%zu]\n", fastest_other / best[0],
                sink % 10);
}

// The --only passes, a function of its own so that callgrind can count just
// them: valgrind --tool=callgrind --toggle-collect=parse_every_input ...
[[gnu::noinline]] size_t parse_every_input(const Inputs& inputs, const ParseOne& parse_one, long passes) {
    size_t sink = 0;
    for (long k = 0; k < passes; ++k) {
        for (const auto& input : inputs) sink += parse_one(input);
    }
    return sink;
}

int usage() {
    std::fprintf(stderr,
                 "usage: weburl_bench [--only weburl|glib|glib-encoded|curl wpt|generated|both|doc [PASSES]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool only = (argc == 4 || argc == 5) && std::strcmp(argv[1], "--only") == 0;
    const long passes = argc == 5 ? std::atol(argv[4]) : 1;
    if ((argc != 1 && !only) || passes < 1) return usage();

    std::vector<InputSet> sets;
    sets.push_back({"WPT URL inputs", "wpt", wpt_inputs(), 50, 0});
    if (sets.back().inputs.empty()) {
        std::fprintf(stderr, "cannot read %s\n", WPT_URL_TESTDATA);
        return 1;
    }
    sets.push_back({"generated https addresses", "generated", make_https_corpus(10000), 4, 0});
    Inputs both = sets[0].inputs;
    both.insert(both.end(), sets[1].inputs.begin(), sets[1].inputs.end());
    sets.push_back({"both together", "both", std::move(both), 4, 0});
    sets.push_back({"addresses in /usr/share/doc", "doc", find_doc_addresses(), 1, 3.5});
    if (sets.back().inputs.empty()) {
        std::fprintf(stderr, "no addresses found in /usr/share/doc; that set is left out\n");
        sets.pop_back();
    }

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLU* curl = curl_url();  // one handle, reused: the cheapest way to use curl_url

    const std::vector<Contender> contenders = {
        {"weburl::parse", "weburl",
         [](const std::string& s) {
             auto url = weburl::parse(s);
             return url.ok() ? url->href().size() + url->hostname().size() : 1;
         }},
        {"g_uri_parse", "glib",
         [](const std::string& s) {
             GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_NONE, nullptr);
             if (uri == nullptr) return size_t(1);
             size_t n = g_uri_get_host(uri) ? 2 : 3;
             g_uri_unref(uri);
             return n;
         }},
        {"g_uri_parse (encoded)", "glib-encoded",
         [](const std::string& s) {
             GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_ENCODED, nullptr);
             if (uri == nullptr) return size_t(1);
             size_t n = g_uri_get_host(uri) ? 2 : 3;
             g_uri_unref(uri);
             return n;
         }},
        {"curl_url", "curl",
         [curl](const std::string& s) {
             return size_t(curl_url_set(curl, CURLUPART_URL, s.c_str(), CURLU_NON_SUPPORT_SCHEME));
         }},
    };

    int status = 0;
    if (only) {
        const auto contender = std::find_if(contenders.begin(), contenders.end(),
                                            [&](const Contender& c) { return std::strcmp(c.key, argv[2]) == 0; });
        const auto set =
            std::find_if(sets.begin(), sets.end(), [&](const InputSet& s) { return std::strcmp(s.key, argv[3]) == 0; });
        if (contender == contenders.end() || set == sets.end()) {
            status = usage();
        } else {
            const size_t sink = parse_every_input(set->inputs, contender->parse_one, passes);
            std::printf("%s, %ld passes over %zu inputs of %s   [%zu]\n", contender->name, passes, set->inputs.size(),
                        set->title, sink % 10);
        }
    } else {
        std::printf("weburl parse throughput; ratios above 1.0 mean weburl is faster\n");
        for (const auto& set : sets) run_set(set, contenders);
    }

    curl_url_cleanup(curl);
    curl_global_cleanup();
    return status;
}

// Parse throughput: weburl against GLib's g_uri_parse (default and encoded
// flags) and libcurl's curl_url, over the WPT URL inputs and a generated
// corpus of https addresses. Each parser parses every input and has its
// components ready. Ratios above 1.0 mean weburl is faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include <weburl/url.h>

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
    ParseOne parse_one;
};

// The contenders take turns within each round, so that a slow stretch of
// the machine hits them all alike; each keeps its best round.
void run_set(const char* title, const Inputs& inputs, const std::vector<Contender>& contenders,
             size_t repeat) {
    constexpr int rounds = 15;
    size_t sink = 0;
    std::vector<double> best(contenders.size(), 1e300);
    for (const auto& c : contenders) c.parse_one(inputs.front());  // lazily built state (ICU, curl)
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            best[i] = std::min(best[i], time_pass(inputs, contenders[i].parse_one, repeat, sink));
        }
    }
    std::printf("\n%s: %zu inputs, best of %d rounds\n", title, inputs.size(), rounds);
    for (size_t i = 0; i < contenders.size(); ++i) {
        std::printf("  %-24s %8.1f ns/address\n", contenders[i].name, best[i]);
    }
    for (size_t i = 1; i < contenders.size(); ++i) {
        std::printf("  ratio vs %-22s %5.2fx\n", contenders[i].name, best[i] / best[0]);
    }
    const double fastest_other = *std::min_element(best.begin() + 1, best.end());
    std::printf("  ratio vs the faster of the others: %.2fx (goal >= 1.0x)   [%zu]\n",
                fastest_other / best[0], sink % 10);
}

}  // namespace

int main() {
    const Inputs wpt = wpt_inputs();
    if (wpt.empty()) {
        std::fprintf(stderr, "cannot read %s\n", WPT_URL_TESTDATA);
        return 1;
    }
    const Inputs https = make_https_corpus(10000);
    Inputs both = wpt;
    both.insert(both.end(), https.begin(), https.end());

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLU* curl = curl_url();  // one handle, reused: the cheapest way to use curl_url

    const std::vector<Contender> contenders = {
        {"weburl::parse",
         [](const std::string& s) {
             auto url = weburl::parse(s);
             return url.ok() ? url->href().size() + url->hostname().size() : 1;
         }},
        {"g_uri_parse",
         [](const std::string& s) {
             GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_NONE, nullptr);
             if (uri == nullptr) return size_t(1);
             size_t n = g_uri_get_host(uri) ? 2 : 3;
             g_uri_unref(uri);
             return n;
         }},
        {"g_uri_parse (encoded)",
         [](const std::string& s) {
             GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_ENCODED, nullptr);
             if (uri == nullptr) return size_t(1);
             size_t n = g_uri_get_host(uri) ? 2 : 3;
             g_uri_unref(uri);
             return n;
         }},
        {"curl_url",
         [curl](const std::string& s) {
             return size_t(curl_url_set(curl, CURLUPART_URL, s.c_str(), CURLU_NON_SUPPORT_SCHEME));
         }},
    };

    std::printf("weburl parse throughput; ratios above 1.0 mean weburl is faster\n");
    run_set("WPT URL inputs", wpt, contenders, 50);
    run_set("generated https addresses", https, contenders, 4);
    run_set("both together", both, contenders, 4);

    curl_url_cleanup(curl);
    curl_global_cleanup();
    return 0;
}

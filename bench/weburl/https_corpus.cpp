/*
 * Assembles each address from left to right out of fixed tables, with one random engine deciding
 * which parts appear and which entries fill them. Every draw moves that engine on, so adding a
 * table entry, changing a percentage or reordering the steps can change all the addresses that
 * follow, even for the same seed. Duplicates are not removed.
 */
#include "https_corpus.h"

#include <random>

namespace {

const char* const subdomains[] = {"app",  "api",       "cdn", "www", "static", "games",
                                  "auth", "eu-west-1", "img", "m",   "docs",   "shop"};
const char* const domains[] = {
    "kavel.io",  "example.com", "wikipedia.org",     "github.com",      "news.ycombinator.com",
    "bbc.co.uk", "amazon.de",   "stackoverflow.com", "kavel.localhost", "gov.uk"};
// Entries are pasted in as they stand, so characters that need escaping must already be escaped,
// as in "a%20b".
const char* const words[] = {"app",      "ventaro-lisk", "api",        "v1",           "v2",        "users",
                             "profile",  "settings",     "search",     "wiki",         "Main_Page", "assets",
                             "img",      "logo.png",     "index.html", "2025",         "12",        "article",
                             "comments", "sso",          "session",    "battle",       "lobby",     "caf%C3%A9",
                             "a%20b",    "static",       "js",         "bundle.min.js"};
const char* const keys[] = {"standalone", "sv", "q", "page", "lang", "utm_source", "id", "ticket", "next", "sort"};
const char* const values[] = {"1",  "1.0.0.13", "kavel",       "en",         "fa-IR",    "newsletter",
                              "42", "desc",     "hello+world", "%2Fapp%2Fx", "a-b_c.d~e"};
const char* const fragments[] = {"top", "section-2", "comments", "/route/inner", "L10-L20"};

template <class T, size_t N>
const char* pick(std::mt19937& rng, const T (&list)[N]) {
    // Both bounds are inclusive, hence N - 1.
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// The draw is 0 to 99, so 70 holds for 0 to 69, which is 70 draws in 100; 0 never holds and 100
// always does.
bool chance(std::mt19937& rng, int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

}  // namespace

std::vector<std::string> make_https_corpus(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> corpus;
    corpus.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string s = "https://";
        if (chance(rng, 70)) s += std::string(pick(rng, subdomains)) + ".";
        s += pick(rng, domains);
        if (chance(rng, 10)) s += ":" + std::to_string(std::uniform_int_distribution<int>(1024, 9999)(rng));
        const int segments = std::uniform_int_distribution<int>(0, 5)(rng);
        for (int k = 0; k < segments; ++k) s += std::string("/") + pick(rng, words);
        // With no segments the slash is certain, so the host is always followed by a path; after
        // segments it comes one time in five, as in "/wiki/v1/".
        if (segments == 0 || chance(rng, 20)) s += "/";
        if (chance(rng, 50)) {
            const int pairs = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int k = 0; k < pairs; ++k) {
                // Two pairs come out as "?q=42&lang=en"; the same key may be drawn twice.
                s += k == 0 ? "?" : "&";
                s += std::string(pick(rng, keys)) + "=" + pick(rng, values);
            }
        }
        if (chance(rng, 15)) s += std::string("#") + pick(rng, fragments);
        corpus.push_back(std::move(s));
    }
    return corpus;
}

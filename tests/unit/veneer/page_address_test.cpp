#include <veneer/page_address.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veneer {
namespace {

struct Step {
    enum Kind { Commit, Report, Gone } kind;
    const char* address = "";
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

constexpr const char* kPanel = "https://app.kavel.localhost:8443/app/ventaro-lisk";
constexpr const char* kForeign = "https://other.localhost:8443/app/ventaro-lisk";

std::string describe(const CallOrigin& origin) {
    if (origin.local) return "local";
    return origin.address ? std::string(origin.address->href()) : "none";
}

TEST(PageAddress, FollowsCommitsAndTheShownDocumentsOwnMovesOnly) {
    const std::vector<Case> cases = {
        {"nothing committed yet", {}, ""},
        {"the first load reported before it commits", {{Step::Report, kPanel}}, ""},
        {"a commit", {{Step::Commit, kPanel}}, kPanel},
        {"a commit without an address", {{Step::Commit, kPanel}, {Step::Commit, ""}}, ""},
        {"a move reported after a commit without an address",
         {{Step::Commit, kPanel}, {Step::Commit, ""}, {Step::Report, kPanel}},
         ""},
        {"a load started elsewhere, not yet committed", {{Step::Commit, kForeign}, {Step::Report, kPanel}}, kForeign},
        {"that load committed", {{Step::Commit, kForeign}, {Step::Report, kPanel}, {Step::Commit, kPanel}}, kPanel},
        {"a redirect to another host before the commit",
         {{Step::Commit, kForeign},
          {Step::Report, "https://cdn.kavel.localhost:8443/x"},
          {Step::Commit, "https://app.kavel.localhost:8443/y"}},
         "https://app.kavel.localhost:8443/y"},
        {"a fragment",
         {{Step::Commit, kPanel}, {Step::Report, "https://app.kavel.localhost:8443/app/ventaro-lisk#a"}},
         "https://app.kavel.localhost:8443/app/ventaro-lisk#a"},
        {"pushState to another path and query",
         {{Step::Commit, kPanel}, {Step::Report, "https://app.kavel.localhost:8443/other?q=1"}},
         "https://app.kavel.localhost:8443/other?q=1"},
        {"the same host over another scheme",
         {{Step::Commit, kPanel}, {Step::Report, "http://app.kavel.localhost:8443/app/ventaro-lisk"}},
         kPanel},
        {"the same host on another port",
         {{Step::Commit, kPanel}, {Step::Report, "https://app.kavel.localhost:9443/app/ventaro-lisk"}},
         kPanel},
        {"a sub-domain", {{Step::Commit, kPanel}, {Step::Report, "https://x.app.kavel.localhost:8443/"}}, kPanel},
        {"an address that does not parse", {{Step::Commit, kPanel}, {Step::Report, "https://exa mple/"}}, kPanel},
        {"a load given up goes back",
         {{Step::Commit, kPanel}, {Step::Report, kForeign}, {Step::Report, kPanel}},
         kPanel},
        {"the application's own page moving itself",
         {{Step::Commit, "veneer://localhost/index.html"}, {Step::Report, "veneer://localhost/index.html#top"}},
         "veneer://localhost/index.html#top"},
        {"the web process gone", {{Step::Commit, kPanel}, {Step::Gone}}, ""},
        {"reported after the web process has gone", {{Step::Commit, kPanel}, {Step::Gone}, {Step::Report, kPanel}}, ""},
        {"a new document after a crash", {{Step::Commit, kPanel}, {Step::Gone}, {Step::Commit, kForeign}}, kForeign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageAddress page;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Commit) page.committed(step.address);
            if (step.kind == Step::Report) page.reported(step.address);
            if (step.kind == Step::Gone) page.gone();
            // The kept origin is always the one of the address kept.
            EXPECT_EQ(describe(page.origin()), describe(origin_of(page.address())));
        }
        EXPECT_EQ(page.address(), c.expected);
        EXPECT_EQ(describe(page.origin()), describe(origin_of(c.expected)));
    }
}

}  // namespace
}  // namespace veneer

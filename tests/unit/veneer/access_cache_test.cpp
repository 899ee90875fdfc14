#include "access_cache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veneer::detail {
namespace {

CommandGrant grant(std::string_view pattern) {
    auto compiled = weburl::AddressPattern::compile(pattern);
    EXPECT_TRUE(compiled.ok()) << pattern;
    return {RemoteContext{std::move(compiled).value()}, {"main"}, {}, std::nullopt};
}

std::string shown(const AccessCache::Admission& admission, const AccessTable& table, std::string_view command) {
    if (!admission) return admission.error();
    std::string text;
    const auto& grants = table.allowed.find(command)->second;
    for (const CommandGrant* admitted : admission.value()) text += std::to_string(admitted - grants.data()) + " ";
    return text;
}

// Whatever the page does, the cached answer is the check's answer for the
// address it is on now.
TEST(AccessCache, AnswersAsTheCheckDoesForTheCurrentAddress) {
    AccessTable table;
    table.allowed["kavel_window_ctl"] = {grant("https://app.kavel.localhost"), grant("https://*.kavel.localhost")};
    table.allowed["tts_stop"] = {grant("https://cdn.kavel.localhost")};
    const char* kPanel = "https://app.kavel.localhost/app/ventaro-lisk";
    struct Step {
        enum Kind { Commit, Report, Gone } kind;
        const char* address;
    };
    const std::vector<Step> steps = {
        {Step::Commit, kPanel},
        {Step::Report, "https://app.kavel.localhost/app/ventaro-lisk#moved"},
        {Step::Commit, "https://cdn.kavel.localhost/frame"},
        {Step::Commit, "https://other.localhost/"},
        {Step::Commit, kPanel},
        {Step::Gone, ""},
        {Step::Commit, "https://cdn.kavel.localhost/frame"},
    };
    PageAddress page;
    AccessCache cache;
    for (const Step& step : steps) {
        if (step.kind == Step::Commit) page.committed(step.address);
        if (step.kind == Step::Report) page.reported(step.address);
        if (step.kind == Step::Gone) page.gone();
        for (int round = 0; round < 2; ++round) {  // the second answer comes from the cache
            for (const char* command : {"kavel_window_ctl", "tts_stop", "not_in_the_table"}) {
                auto expected = check_access(table, command, "main", "main", page.origin());
                EXPECT_EQ(shown(cache.check(table, command, "main", page), table, command),
                          shown(expected, table, command))
                    << command << " on " << page.address();
            }
        }
    }
}

}  // namespace
}  // namespace veneer::detail

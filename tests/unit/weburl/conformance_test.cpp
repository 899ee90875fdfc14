// Every entry of the web-platform-tests URL data that has no base URL:
// failures must fail, every other entry must match in all fields, and its
// serialisation must read back as the same address.
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <weburl/url.h>

#include "parser.h"

namespace {

using nlohmann::json;
using weburl::detail::FastSteps;
using weburl::detail::parse;

json load_test_data() {
    std::ifstream file(WPT_URL_TESTDATA);
    if (!file) return json();
    return json::parse(file);
}

// The parser with and without its fast steps: both must pass every entry.
TEST(WptUrlData, EveryEntryWithoutBasePasses) {
    const json data = load_test_data();
    ASSERT_TRUE(data.is_array()) << "cannot read " << WPT_URL_TESTDATA;

    for (const auto fast_steps : {FastSteps::on, FastSteps::off}) {
        SCOPED_TRACE(fast_steps == FastSteps::on ? "fast steps on" : "fast steps off");
        int checked = 0;
        for (const json& entry : data) {
            if (!entry.is_object() || !entry.at("base").is_null()) continue;
            ++checked;
            const std::string input = entry.at("input");
            SCOPED_TRACE("input: " + json(input).dump());
            auto url = parse(input, fast_steps);
            if (entry.value("failure", false)) {
                EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
                continue;
            }
            ASSERT_TRUE(url.ok()) << url.error().description;
            const std::pair<const char*, std::string_view> fields[] = {
                {"href", url->href()},         {"protocol", url->protocol()}, {"username", url->username()},
                {"password", url->password()}, {"host", url->host()},         {"hostname", url->hostname()},
                {"port", url->port()},         {"pathname", url->pathname()}, {"search", url->search()},
                {"hash", url->hash()},
            };
            for (const auto& [name, actual] : fields) {
                EXPECT_EQ(actual, entry.at(name).get<std::string>()) << name;
            }
            // Some entries leave the origin out (file: origins are up to the browser).
            if (entry.contains("origin")) {
                EXPECT_EQ(url->origin(), entry.at("origin").get<std::string>());
            }
            // The serialisation reads back as the same address.
            auto again = parse(url->href(), fast_steps);
            ASSERT_TRUE(again.ok()) << again.error().description;
            EXPECT_EQ(again->href(), url->href());
        }
        std::cout << "WPT URL entries without base checked: " << checked << "\n";
        EXPECT_GT(checked, 500);
    }
}

}  // namespace

/*
 * Feeds hand-made replies to the JSON reader to check that a body holds one value and nothing but
 * white space around it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <shared_signin/platform_client.h>

namespace kavel::signin {
namespace {

TEST(JsonReply, TheWholeBodyIsOneJsonValue) {
    struct Case {
        const char* name;
        // The rows with a NUL pass an explicit length; a plain literal would end at the NUL and
        // the bytes after it would never be tested.
        std::string body;
        std::optional<NetError> error;  // nullopt: read
    };
    const std::string ticket = R"({"ticket":"0123456789abcdef"})";
    const Case cases[] = {
        {"one object", ticket + "\n", std::nullopt},
        {"NUL and text after the value", ticket + std::string("\0garbage", 8), NetError::bad_reply},
        {"NUL alone after the value", ticket + std::string("\0", 1), NetError::bad_reply},
        {"byte-order mark before the value", "\xEF\xBB\xBF" + ticket, NetError::bad_reply},
        {"byte-order mark inside a string", R"({"ticket":"0123456789abcdef","x":"ï»¿"})", std::nullopt},
    };
    for (const Case& c : cases) {
        HttpReply reply;
        reply.status = 200;
        reply.body = c.body;
        // Status and completeness are fixed at good values, so the body's text alone decides the
        // outcome.
        reply.body_complete = true;
        auto value = read_json_response(reply);
        ASSERT_EQ(value.ok(), !c.error) << c.name;
        if (c.error)
            EXPECT_EQ(value.error(), *c.error) << c.name;
        else
            EXPECT_EQ((*value)["ticket"], "0123456789abcdef") << c.name;
    }
}

}  // namespace
}  // namespace kavel::signin

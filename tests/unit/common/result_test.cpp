/*
 * Checks that the propagation macros leave a function at the first failed result, pass its error
 * up and otherwise unwrap the value. Steps chains three calls that log themselves, so a case can
 * compare the outcome as well as which steps were reached. A second pair of functions repeats this
 * with a move-only value and an enum error.
 */
#include <kavel/result.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kavel {
namespace {

// Three steps of which any may fail; each records that it ran.
struct Steps {
    bool number_ok = true;
    bool check_ok = true;
    bool word_ok = true;
    std::vector<std::string> ran;

    Result<int> number() {
        ran.push_back("number");
        if (!number_ok) return fail("no number");
        return 7;
    }
    Status check(int n) {
        ran.push_back("check");
        if (!check_ok) return fail("bad check of " + std::to_string(n));
        return {};
    }
    Result<std::string> word(int n) {
        ran.push_back("word");
        if (!word_ok) return fail("no word");
        return std::string(static_cast<std::size_t>(n), 'x');
    }

    // Another value type than any step's: only the error passes up.
    Result<std::size_t> run() {
        // With number_ok set, n becomes 7; otherwise run() returns "no number" here and ran holds
        // just "number".
        KAVEL_TRY(int n, number());
        KAVEL_RETURN_IF_ERROR(check(n));
        KAVEL_TRY(std::string text, word(n));
        // After three good steps text is seven characters long, so the size matches the "7" in the
        // first case.
        return text.size();
    }
};

TEST(Propagation, TheFirstFailingStepEndsTheChainWithItsError) {
    struct Case {
        bool number_ok, check_ok, word_ok;
        std::vector<std::string> ran;
        std::string outcome;  // the value, or the error
    };
    const Case cases[] = {
        {true, true, true, {"number", "check", "word"}, "7"},
        {false, true, true, {"number"}, "no number"},
        {true, false, true, {"number", "check"}, "bad check of 7"},
        {true, true, false, {"number", "check", "word"}, "no word"},
    };
    for (const Case& c : cases) {
        // Filled by position: the flags must stay declared in this order, ahead of ran.
        Steps steps{c.number_ok, c.check_ok, c.word_ok, {}};
        auto result = steps.run();
        EXPECT_EQ(result.ok() ? std::to_string(result.value()) : result.error(), c.outcome);
        EXPECT_EQ(steps.ran, c.ran) << c.outcome;
    }
}

enum class Code { busy, gone };

Result<std::unique_ptr<int>, Code> owned(bool ok) {
    if (!ok) return Err{Code::gone};
    return std::make_unique<int>(42);
}

Result<int, Code> read_owned(bool ok) {
    KAVEL_TRY(auto value, owned(ok));  // a move-only value is moved out
    return *value;
}

TEST(Propagation, MovesValuesOutAndKeepsErrorsOfAnyType) {
    auto good = read_owned(true);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 42);
    auto bad = read_owned(false);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), Code::gone);
}

}  // namespace
}  // namespace kavel

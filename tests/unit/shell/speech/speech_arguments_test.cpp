#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "speech/speech_arguments.h"

namespace kavel::shell {
namespace {

TEST(SpeechRate, ClampedScaledAndRoundedHalfAwayFromZero) {
    struct Case {
        std::optional<double> rate;
        const char* expected;
    };
    const double huge = std::numeric_limits<double>::max();
    for (const Case& c : std::initializer_list<Case>{
             {std::nullopt, "0"},
             {1.0, "0"},
             {0.5, "-50"},
             {1.5, "50"},
             {2.0, "100"},
             {7.0, "100"},
             {0.0, "-90"},
             {-3.0, "-90"},
             {0.05, "-90"},
             {1.125, "13"},
             {0.125, "-88"},
             {1.005, "0"},
             {huge, "100"},
             {-huge, "-90"},
             {1e39, "100"},
             {std::nan(""), "0"},
         }) {
        EXPECT_EQ(speech_rate_argument(c.rate), c.expected) << (c.rate ? std::to_string(*c.rate) : "none");
    }
}

TEST(SpeechRate, SingleConversionSaturatesToInfinity) {
    EXPECT_EQ(speech_rate_single(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(speech_rate_single(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(speech_rate_single(1.5), 1.5f);
}

TEST(SpeechLanguage, UpToTheFirstDashOrUnderscore) {
    EXPECT_EQ(speech_language("fa-IR"), "fa");
    EXPECT_EQ(speech_language("en_US"), "en");
    EXPECT_EQ(speech_language("de"), "de");
    EXPECT_EQ(speech_language(""), "");
    EXPECT_EQ(speech_language("-x"), "");
    EXPECT_EQ(speech_language("zh_Hant-TW"), "zh");
}

TEST(SpeechText, CutCountsCharactersNotBytes) {
    std::string latin(500, 'a');
    EXPECT_EQ(cut_speech_text(latin).size(), 400u);
    std::string persian;
    for (int i = 0; i < 400; ++i) persian += "س";  // two bytes each
    EXPECT_EQ(cut_speech_text(persian), persian);
    EXPECT_EQ(cut_speech_text(persian + "ب").size(), 800u);
    EXPECT_EQ(cut_speech_text("ab😀cd", 3), "ab😀");
}

TEST(SpeechText, BlankMeansUnicodeWhiteSpaceOnly) {
    EXPECT_TRUE(is_blank_text(""));
    EXPECT_TRUE(is_blank_text(" \t\r\n\v\f"));
    EXPECT_TRUE(is_blank_text("\u00A0\u2003\u3000\u2028"));
    EXPECT_FALSE(is_blank_text("  a "));
    EXPECT_FALSE(is_blank_text("\u200B"));  // zero width space is not white space
}

TEST(SpeechArguments, RateThenLanguageThenEndOfOptionsThenUntrimmedText) {
    EXPECT_EQ(speech_arguments(" -hello ", std::string("fa-IR"), 1.5),
              (std::vector<std::string>{"-r", "50", "-l", "fa", "--", " -hello "}));
    EXPECT_EQ(speech_arguments("hi", std::nullopt, std::nullopt), (std::vector<std::string>{"-r", "0", "--", "hi"}));
    EXPECT_EQ(speech_arguments("hi", std::string(""), 0.1),
              (std::vector<std::string>{"-r", "-90", "-l", "", "--", "hi"}));
}

}  // namespace
}  // namespace kavel::shell

/*
 * Turns the page's text, language and rate into the speech client's argument list, without running
 * anything or keeping state. The caller cuts the text first and tests that cut for blankness;
 * speech_arguments then places the cut text behind the options. The cut is a view into the
 * caller's text, which has to outlive it.
 */
#include "speech/speech_arguments.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <kavel/text.h>

namespace kavel::shell {

std::string_view cut_speech_text(std::string_view text, std::size_t max) {
    std::size_t at = 0;
    // Advances by whole sequences, so a character is not split: with max 2, "aéb" is cut after
    // byte 3.
    for (std::size_t count = 0; count < max && at < text.size(); ++count) at += utf8_sequence_at(text, at).length;
    return text.substr(0, at);
}

bool is_blank_text(std::string_view text) { return trim_white_space(text).empty(); }

float speech_rate_single(double rate) {
    constexpr double largest = std::numeric_limits<float>::max();
    // Converting a double outside float's range is undefined; saturate instead.
    if (rate > largest) return std::numeric_limits<float>::infinity();
    if (rate < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(rate);
}

std::string speech_rate_argument(std::optional<double> rate) {
    float r = speech_rate_single(rate.value_or(1.0));
    // NaN fails both comparisons and reaches the isnan branch below, which gives 0, the same as a
    // rate of 1.0.
    if (r < 0.1f) r = 0.1f;
    if (r > 2.0f) r = 2.0f;
    float difference = r - 1.0f;
    float scaled = difference * 100.0f;
    // A rate of 1.5 gives 50, and 0.1, the lowest after clamping, gives -90.
    float rounded = std::round(scaled);  // halves away from zero
    std::int32_t n = 0;
    if (std::isnan(rounded))
        n = 0;
    else if (rounded >= 2147483648.0f)
        n = std::numeric_limits<std::int32_t>::max();
    else if (rounded < -2147483648.0f)
        n = std::numeric_limits<std::int32_t>::min();
    else
        n = static_cast<std::int32_t>(rounded);
    if (n < -100) n = -100;
    if (n > 100) n = 100;
    return std::to_string(n);
}

// "en-US" gives "en"; without a separator the search returns npos and the whole string is kept.
std::string speech_language(std::string_view lang) { return std::string(lang.substr(0, lang.find_first_of("-_"))); }

std::vector<std::string> speech_arguments(std::string_view cut_text, const std::optional<std::string>& lang,
                                          std::optional<double> rate) {
    std::vector<std::string> args{"-r", speech_rate_argument(rate)};
    if (lang) {
        args.push_back("-l");
        args.push_back(speech_language(*lang));
    }
    // The end of the options, so that a text starting with '-' is spoken.
    args.push_back("--");
    args.emplace_back(cut_text);
    return args;
}

}  // namespace kavel::shell

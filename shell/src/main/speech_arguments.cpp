#include "main/speech_arguments.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kavel::shell {
namespace {

// Length of the UTF-8 sequence that starts with `lead`; a stray byte counts
// as one so that a walk always moves on.
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The code point at text[at], and its length in bytes.
char32_t decode_at(std::string_view text, std::size_t at, std::size_t& length) {
    auto lead = static_cast<unsigned char>(text[at]);
    length = sequence_length(lead);
    if (at + length > text.size()) length = text.size() - at;
    if (length == 1) return lead;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return value;
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view cut_speech_text(std::string_view text, std::size_t max) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < max && at < text.size(); ++count) {
        std::size_t length = 0;
        decode_at(text, at, length);
        at += length;
    }
    return text.substr(0, at);
}

bool is_blank_text(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        if (!is_white_space(decode_at(text, at, length))) return false;
        at += length;
    }
    return true;
}

float speech_rate_single(double rate) {
    constexpr double largest = std::numeric_limits<float>::max();
    // Converting a double outside float's range is undefined; saturate instead.
    if (rate > largest) return std::numeric_limits<float>::infinity();
    if (rate < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(rate);
}

std::string speech_rate_argument(std::optional<double> rate) {
    float r = speech_rate_single(rate.value_or(1.0));
    if (r < 0.1f) r = 0.1f;
    if (r > 2.0f) r = 2.0f;
    float difference = r - 1.0f;
    float scaled = difference * 100.0f;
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

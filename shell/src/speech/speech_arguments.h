// What `tts_speak` hands the speech client: the pure steps from the page's
// arguments to the client's argument list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel::shell {

inline constexpr std::size_t kSpeechMaxCharacters = 400;

// The first `max` Unicode scalar values of a UTF-8 text (all of it when
// shorter); bytes that are not UTF-8 count as the U+FFFD each sequence of
// them would be.
std::string_view cut_speech_text(std::string_view text, std::size_t max = kSpeechMaxCharacters);

// True when the text holds nothing but Unicode white space.
bool is_blank_text(std::string_view text);

// The page's rate in single precision: out-of-range values become infinite
// rather than undefined.
float speech_rate_single(double rate);

// The client's "-r" value: -90..100 in decimal; absent rate is 1.0.
std::string speech_rate_argument(std::optional<double> rate);

// The client's "-l" value: the language up to its first '-' or '_'.
std::string speech_language(std::string_view lang);

// "-r" n, ["-l" language], "--", the cut text.
std::vector<std::string> speech_arguments(std::string_view cut_text, const std::optional<std::string>& lang,
                                          std::optional<double> rate);

}  // namespace kavel::shell

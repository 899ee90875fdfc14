#include <shared_signin/persian_locale.h>

#include <array>
#include <string>

#include <kavel/text.h>

namespace kavel::signin {

bool is_persian_locale(std::string_view locale) {
    std::string_view text = kavel::trim_white_space(locale);
    std::string language(text.substr(0, text.find_first_of("-.@_")));
    if (language.empty()) return false;
    for (char& c : language)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::array<std::string_view, 5> codes{"fa", "fas", "per", "pes", "prs"};
    for (std::string_view code : codes)
        if (language == code) return true;
    return false;
}

}  // namespace kavel::signin

/*
 * Picks the title in two steps: the first non-blank of LC_ALL, LC_MESSAGES and LANG decides
 * whether translation is on at all, and only then may LANGUAGE replace it as the locale tested for
 * Persian. The helpers pass views into the caller's variables, so these must outlive the choice;
 * the title itself is returned as a copy.
 */
#include "core/window_title.h"

#include <kavel/text.h>
#include <shared_signin/persian_locale.h>

namespace kavel::shell {
namespace {

// Present and non-blank: its trimmed value.
std::optional<std::string_view> usable(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view trimmed = trim_white_space(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// "C", "POSIX" and "C.<codeset>" switch translation off.
bool untranslated(std::string_view locale) { return locale == "C" || locale == "POSIX" || locale.starts_with("C."); }

// The first entry of the language list that is not blank.
std::optional<std::string_view> first_language(std::string_view list) {
    // Blank entries are skipped, so ":fa:en" gives "fa"; the last entry has no colon after it and
    // ends the loop.
    while (true) {
        auto colon = list.find(':');
        std::string_view entry = trim_white_space(list.substr(0, colon));
        if (!entry.empty()) return entry;
        if (colon == std::string_view::npos) return std::nullopt;
        list.remove_prefix(colon + 1);
    }
}

}  // namespace

std::string window_title_for_locale(const LocaleVariables& variables) {
    std::optional<std::string_view> locale = usable(variables.lc_all);
    if (!locale) locale = usable(variables.lc_messages);
    if (!locale) locale = usable(variables.lang);
    // Returning here keeps LANGUAGE=fa from giving a Persian title under LANG=C or with no locale
    // set.
    if (!locale || untranslated(*locale)) return std::string(kEnglishTitle);

    std::string_view tested = *locale;
    // Only the first entry counts: "en:fa" gives the English title even under LANG=fa_IR.
    if (auto list = usable(variables.language))
        if (auto entry = first_language(*list)) tested = *entry;
    return std::string(kavel::signin::is_persian_locale(tested) ? kPersianTitle : kEnglishTitle);
}

std::string window_title_for_locale() { return window_title_for_locale(read_locale_variables()); }

}  // namespace kavel::shell

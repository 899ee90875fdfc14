/*
 * Builds the text that runs ahead of the page script: two assignments whose values pass through
 * quote_js_string, then the script unchanged. The language comes from the locale variables, cut at
 * the first separator and lower-cased, with ICU used only when the piece holds a non-ASCII byte.
 */
#include "core/page_script_prefix.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/js_quote.h"

namespace kavel::shell {
namespace {

// A piece of ASCII alone: its full Unicode lower case is its ASCII lower case.
// Nearly every locale variable is one, and so no start touches ICU for it.
std::optional<std::string> ascii_lower(std::string_view piece) {
    std::string lower(piece);
    for (char& c : lower) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::optional<std::string> two_letter_language(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view text = *value;
    // "fa_IR.UTF-8" gives "fa"; with no separator the find returns npos and the whole value is
    // taken.
    std::string_view piece = text.substr(0, text.find_first_of("_.-@"));
    std::string lower;
    if (auto ascii = ascii_lower(piece)) {
        lower = *std::move(ascii);
    } else {
        icu::UnicodeString::fromUTF8(icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())))
            .toLower(icu::Locale::getRoot())
            .toUTF8String(lower);
    }
    // Counts bytes after lower-casing, so "C", "POSIX" and "fil" are turned away.
    if (lower.size() != 2) return std::nullopt;
    return lower;
}

}  // namespace

std::string boot_language(const LocaleVariables& variables) {
    // A value without a usable language does not end the search: LC_ALL=C with LANG=de_DE still
    // gives "de". LANGUAGE is not consulted.
    for (const auto* value : {&variables.lc_all, &variables.lc_messages, &variables.lang})
        if (auto language = two_letter_language(*value)) return *language;
    return {};
}

std::string main_window_init_script(std::string_view panel_address, std::string_view language,
                                    std::string_view page_script) {
    std::string script = "window.__KV_PANEL_URL=";
    script += quote_js_string(panel_address);
    script += ";\nwindow.__KV_BOOT_LANG=";
    script += quote_js_string(language);
    script += ";\n";
    script += page_script;
    return script;
}

}  // namespace kavel::shell

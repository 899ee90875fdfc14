/*
 * Reads the process environment afresh on each call and returns copies of the text; a variable set
 * to nothing comes back present but empty.
 */
#include "core/locale_variables.h"

#include <cstdlib>

#include <glib.h>

namespace kavel::shell {
namespace {

std::optional<std::string> read_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
    return std::string(value);
}

}  // namespace

LocaleVariables read_locale_variables() {
    return {read_text("LANGUAGE"), read_text("LC_ALL"), read_text("LC_MESSAGES"), read_text("LANG")};
}

}  // namespace kavel::shell

// The main window's title: the panel's name in Persian for a Persian locale,
// in English otherwise, chosen the way the message catalogues choose.
#pragma once

#include <string>
#include <string_view>

#include "core/locale_variables.h"

namespace kavel::shell {

inline constexpr std::string_view kEnglishTitle = "Ventaro";
inline constexpr std::string_view kPersianTitle = "ونتارو";

// From the process environment, read now.
std::string window_title_for_locale();
std::string window_title_for_locale(const LocaleVariables& variables);

}  // namespace kavel::shell

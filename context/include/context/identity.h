// Who the application is: names and version, fixed for this build.
#pragma once

#include <string_view>

#include <context/semantic_version.h>

namespace kavel::context {

struct AppIdentity {
    std::string_view product_name;  // also the package name reported to pages
    std::string_view version;
    std::string_view identifier;    // reverse-domain bundle identifier
    std::string_view package_name;  // the panel identifier in underscore form
    std::string_view authors;
    std::string_view description;
};

inline constexpr AppIdentity kAppIdentity{
    .product_name = "Kavel-ventaro-lisk",
    .version = "1.0.0",
    .identifier = "io.kavel.desktop.ventaro-lisk",
    .package_name = "kavel_ventaro_lisk",
    .authors = "Kavel",
    .description = "Kavel desktop standalone \xE2\x80\x94 ventaro-lisk",  // U+2014 dash
};

// The package information that the context carries: the identity with its
// version parsed.
struct PackageInfo {
    std::string_view name;
    SemanticVersion version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

// Fatal if the version text does not parse (it is a constant and does).
PackageInfo package_info();

}  // namespace kavel::context

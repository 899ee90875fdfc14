// The configuration the application is built with, by section. Most of it
// serves the packager; the running shell reads only the flags of `AppConfig`.
// Optional values that this build leaves absent have no field.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel::context {

struct SecurityConfig {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    bool freeze_prototype = false;
    bool asset_protocol = false;  // a scheme through which pages could read local files
    std::vector<std::string> asset_protocol_paths;
    bool isolation = false;  // IPC through an isolation frame
    std::map<std::string, std::string> headers;
};

struct AppConfig {
    std::vector<std::string> windows;  // configured windows: none
    SecurityConfig security;
    std::optional<std::string> tray_icon;
    bool macos_private_api = false;
    bool global_api_script = true;
    bool gtk_application_id = false;
};

struct BuildConfig {
    std::string frontend_dist;  // the folder whose files become the embedded assets
    std::optional<std::string> dev_url;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_bundle_command;
    std::vector<std::string> features;
};

// The packager's layout values, in whole pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};
struct PixelPosition {
    int x = 0;
    int y = 0;
};

// The packager's defaults that the record carries; everything else in the
// bundle section is absent.
struct BundleConfig {
    std::vector<std::string> icons;  // build-time files; only the names matter
    std::string rpm_release;
    std::string macos_minimum_system_version;
    std::string ios_minimum_system_version;
    PixelSize dmg_window;
    PixelPosition dmg_app_position;
    PixelPosition dmg_applications_link_position;
    int android_min_sdk_version = 0;
};

struct ShellConfig {
    std::string product_name;
    std::string version;
    std::optional<std::string> main_binary_name;
    std::string identifier;
    AppConfig app;
    BuildConfig build;
    BundleConfig bundle;
    std::map<std::string, std::string> plugins;  // no plugin configuration
};

ShellConfig shell_config();

}  // namespace kavel::context

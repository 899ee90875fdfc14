#include <context/shell_config.h>

#include <context/identity.h>

namespace kavel::context {

ShellConfig shell_config() {
    ShellConfig config;
    config.product_name = kAppIdentity.product_name;
    config.version = kAppIdentity.version;
    config.identifier = kAppIdentity.identifier;
    // The windows, the security section and the flags keep their defaults:
    // no configured window, no policy, nothing frozen, global API script on,
    // no GTK application id.
    config.build.frontend_dist = "../dist-stub";
    config.bundle = {
        .icons = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"},
        .rpm_release = "1",
        .macos_minimum_system_version = "10.13",
        .ios_minimum_system_version = "14.0",
        .dmg_window = {.width = 660, .height = 400},
        .dmg_app_position = {.x = 180, .y = 170},
        .dmg_applications_link_position = {.x = 480, .y = 170},
        .android_min_sdk_version = 24,
    };
    return config;
}

}  // namespace kavel::context

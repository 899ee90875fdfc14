#include <context/app_context.h>

#include <memory>

#include <context/access_table.h>
#include <context/core_manifests.h>
#include <context/own_manifest.h>
#include <context/window_icon.h>

namespace kavel::context {

namespace {

ManifestMap all_manifests() {
    ManifestMap manifests;
    OwnCommandManifest own = own_command_manifest();
    manifests.emplace(own.name, std::move(own));
    for (CorePermissionManifest& manifest : core_manifests()) manifests.emplace(manifest.name, std::move(manifest));
    return manifests;
}

}  // namespace

AppContext build_app_context(EmbeddedAssets assets) {
    AppContext context{
        .config = shell_config(),
        .package = package_info(),
        .manifests = all_manifests(),
        .framework = {},
    };
    veneer::Context& framework = context.framework;
    framework.product_name = context.config.product_name;
    framework.version = context.config.version;
    framework.identifier = context.config.identifier;
    framework.use_application_id = context.config.app.gtk_application_id;
    framework.access = resolve_access_table(panel_access(), context.manifests);
    framework.assets = std::make_shared<EmbeddedAssets>(std::move(assets));
    framework.default_window_icon = app_window_icon();
    framework.global_api_script = context.config.app.global_api_script;
    return context;
}

}  // namespace kavel::context

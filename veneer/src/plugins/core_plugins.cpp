#include "plugins/core_plugins.h"

#include "plugins/resource_table.h"

namespace veneer::detail {

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
    auto resources = std::make_shared<ResourceTable>();
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(make_path_plugin());
    plugins.push_back(make_event_plugin());
    plugins.push_back(make_window_plugin());
    plugins.push_back(make_webview_plugin());
    plugins.push_back(make_app_plugin());
    plugins.push_back(make_resources_plugin(resources));
    plugins.push_back(make_image_plugin(resources));
    plugins.push_back(make_menu_plugin(resources));
    return plugins;
}

}  // namespace veneer::detail

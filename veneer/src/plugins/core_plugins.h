// The framework's core plugins, each answering "plugin:NAME|command" calls.
#pragma once

#include <memory>
#include <vector>

#include <veneer/plugin.h>

namespace veneer::detail {

class ResourceTable;

// Every core plugin, in the order in which the application registers them:
// path, event, window, webview, app, resources, image, menu. The resources,
// image and menu plugins share one resource table.
std::vector<std::unique_ptr<Plugin>> make_core_plugins();

// Base directories of the user and the application; paths taken apart.
std::unique_ptr<Plugin> make_path_plugin();
// Pages listen to, stop listening to and send events.
std::unique_ptr<Plugin> make_event_plugin();
// Read-only queries of windows and monitors, and the maximise toggle.
std::unique_ptr<Plugin> make_window_plugin();
// The web views, their position and size in their windows.
std::unique_ptr<Plugin> make_webview_plugin();
// The application's names, version and the framework's own version.
std::unique_ptr<Plugin> make_app_plugin();
// Closing any resource by id.
std::unique_ptr<Plugin> make_resources_plugin(const std::shared_ptr<ResourceTable>& resources);
// Images from raw pixels, encoded bytes or files.
std::unique_ptr<Plugin> make_image_plugin(const std::shared_ptr<ResourceTable>& resources);
// Native menus: window and application menus, popups, their items.
std::unique_ptr<Plugin> make_menu_plugin(std::shared_ptr<ResourceTable> resources);

}  // namespace veneer::detail

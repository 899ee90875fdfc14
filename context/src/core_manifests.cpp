#include <context/core_manifests.h>

#include <algorithm>

#include <veneer/plugin.h>

namespace kavel::context {

namespace {

using Names = std::vector<std::string_view>;

// One core plugin: the commands its default set opens to pages, and the
// ones its manifest knows but leaves closed.
struct CorePlugin {
    std::string_view name;
    Names opened;
    Names closed;
};

// The order of the "core" default set.
const std::vector<CorePlugin>& core_plugins() {
    // clang-format off
    static const std::vector<CorePlugin> plugins = {
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
         {}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}, {}},
        {"window",
         {"activity_name",     "available_monitors", "current_monitor",  "cursor_position",
          "get_all_windows",   "inner_position",     "inner_size",       "internal_toggle_maximize",
          "is_always_on_top",  "is_closable",        "is_decorated",     "is_enabled",
          "is_focused",        "is_fullscreen",      "is_maximizable",   "is_maximized",
          "is_minimizable",    "is_minimized",       "is_resizable",     "is_visible",
          "monitor_from_point", "outer_position",    "outer_size",       "primary_monitor",
          "scale_factor",      "scene_identifier",   "theme",            "title"},
         // Everything that changes a window stays closed: window control goes
         // through the shell's own kavel_window_ctl.
         {"center",           "close",              "create",              "destroy",
          "hide",             "maximize",           "minimize",            "request_user_attention",
          "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
          "set_badge_label",  "set_closable",       "set_content_protected", "set_cursor_grab",
          "set_cursor_icon",  "set_cursor_position", "set_cursor_visible", "set_decorations",
          "set_effects",      "set_enabled",        "set_focus",           "set_focusable",
          "set_fullscreen",   "set_icon",           "set_ignore_cursor_events", "set_max_size",
          "set_maximizable",  "set_min_size",       "set_minimizable",     "set_overlay_icon",
          "set_position",     "set_progress_bar",   "set_resizable",       "set_shadow",
          "set_simple_fullscreen", "set_size",      "set_size_constraints", "set_skip_taskbar",
          "set_theme",        "set_title",          "set_title_bar_style", "set_visible_on_all_workspaces",
          "show",             "start_dragging",     "start_resize_dragging", "toggle_maximize",
          "unmaximize",       "unminimize"}},
        {"webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
         {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
          "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
          "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
          "webview_show"}},
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "version", "veneer_version"},
         {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers", "remove_data_store",
          "set_app_theme", "set_dock_visibility"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
        {"resources", {"close"}, {}},
        {"menu",
         {"append",           "create_default",     "get",            "insert",
          "is_checked",       "is_enabled",         "items",          "new",
          "popup",            "prepend",            "remove",         "remove_at",
          "set_accelerator",  "set_as_app_menu",    "set_as_help_menu_for_nsapp",
          "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked",
          "set_enabled",      "set_icon",           "set_text",       "text"},
         {}},
        // Open at the access check; no tray plugin is registered, so the
        // framework refuses them afterwards.
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"},
         {}},
    };
    // clang-format on
    return plugins;
}

constexpr std::string_view kCorePrefix = "core:";
constexpr std::string_view kDefaultSet = "default";

CorePermissionManifest plugin_manifest(const CorePlugin& plugin) {
    Names known = plugin.opened;
    known.insert(known.end(), plugin.closed.begin(), plugin.closed.end());
    CorePermissionManifest manifest =
        one_permission_per_command(std::string(kCorePrefix) + std::string(plugin.name), known);
    DefaultPermissionSet defaults;
    for (std::string_view command : plugin.opened) defaults.permissions.push_back(allow_permission_id(command));
    manifest.default_set = std::move(defaults);
    return manifest;
}

// The name a page sends for command `command` of manifest `manifest`.
std::string command_name(std::string_view manifest, std::string_view command) {
    if (!manifest.starts_with(kCorePrefix)) return std::string(command);
    std::string name(veneer::kPluginPrefix);
    name.append(manifest.substr(kCorePrefix.size())).append("|").append(command);
    return name;
}

}  // namespace

std::vector<CorePermissionManifest> core_manifests() {
    std::vector<CorePermissionManifest> manifests;
    CorePermissionManifest core{.name = "core", .default_set = DefaultPermissionSet{}};
    for (const CorePlugin& plugin : core_plugins()) {
        std::string plugin_manifest_name = std::string(kCorePrefix) + std::string(plugin.name);
        core.default_set->permissions.push_back(plugin_manifest_name + ":" + std::string(kDefaultSet));
        manifests.push_back(plugin_manifest(plugin));
    }
    manifests.insert(manifests.begin(), std::move(core));
    return manifests;
}

kavel::Status resolve_permission(const ManifestMap& manifests, std::string_view reference,
                                 std::string_view from_manifest, ResolvedCommands& out) {
    std::string_view manifest_name = from_manifest;
    std::string_view identifier = reference;
    if (auto colon = reference.rfind(':'); colon != std::string_view::npos) {
        manifest_name = reference.substr(0, colon);
        identifier = reference.substr(colon + 1);
    }
    auto manifest = manifests.find(manifest_name);
    if (manifest == manifests.end())
        return kavel::fail("permission " + std::string(reference) + ": no manifest " + std::string(manifest_name));

    if (identifier == kDefaultSet) {
        if (!manifest->second.default_set)
            return kavel::fail("permission " + std::string(reference) + ": the manifest has no default set");
        // Members without a manifest of their own belong to this one.
        for (const std::string& member : manifest->second.default_set->permissions)
            if (auto status = resolve_permission(manifests, member, manifest_name, out); !status) return status;
        return {};
    }

    auto permission = manifest->second.permissions.find(identifier);
    if (permission == manifest->second.permissions.end())
        return kavel::fail("permission " + std::string(reference) + " does not exist");
    for (const std::string& command : permission->second.allowed_commands)
        out.allowed.push_back(command_name(manifest_name, command));
    for (const std::string& command : permission->second.denied_commands)
        out.denied.push_back(command_name(manifest_name, command));
    return {};
}

}  // namespace kavel::context

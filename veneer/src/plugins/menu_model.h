// Native menus: the model that pages build through the menu plugin, and the
// GTK widgets that show it. A node may be shown in several places at once (a
// window's menu bar, a popup); every change of the node reaches each of its
// widgets. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include <kavel/result.h>

#include "plugins/image.h"
#include "plugins/resource_table.h"

namespace veneer::detail {

struct AppState;

enum class MenuKind { Menu, Submenu, Item, Check, Icon, Predefined };

// Items whose action the framework carries out itself.
enum class Predefined {
    Separator,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Minimize,
    Maximize,
    Fullscreen,
    CloseWindow,
    Quit
};

struct Accelerator {
    std::string text;  // as the page wrote it, "CmdOrCtrl+Shift+Q"
    guint key = 0;
    GdkModifierType modifiers = GdkModifierType(0);
};

// One widget showing an item, with the parts that follow the node.
struct ItemView {
    GtkWidget* item = nullptr;
    GtkWidget* label = nullptr;      // null for a separator
    GtkWidget* image = nullptr;      // icon items only
    GtkAccelGroup* group = nullptr;  // where the accelerator is bound; null in popups
    guint bound_key = 0;
    GdkModifierType bound_modifiers = GdkModifierType(0);
};

// One menu shell filled with a container's items.
struct ShellView {
    GtkMenuShell* shell = nullptr;
    GtkAccelGroup* group = nullptr;
};

struct MenuNode final : Resource {
    MenuKind kind = MenuKind::Item;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<Accelerator> accelerator;
    std::shared_ptr<const Image> icon;
    Predefined predefined = Predefined::Separator;
    std::vector<std::shared_ptr<MenuNode>> children;  // Menu and Submenu
    std::weak_ptr<AppState> app;                      // what activated items reach

    std::vector<ItemView> views;
    std::vector<ShellView> shells;
    bool syncing = false;  // while the framework itself sets a check item
};

std::optional<MenuKind> parse_menu_kind(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);
std::optional<Predefined> parse_predefined(std::string_view name);
std::string_view predefined_text(Predefined item);
// The accelerator that the predefined item shows, if any.
std::optional<Accelerator> predefined_accelerator(Predefined item);
// "Ctrl+Shift+Q", "CmdOrCtrl+W", "F11", "Alt+Enter", ...
kavel::Result<Accelerator> parse_accelerator(std::string_view text);

bool is_container(MenuKind kind);
// Whether `node` is somewhere below `container`.
bool holds(const MenuNode& container, const MenuNode& node);

// Each change updates every widget of the node.
void set_text(MenuNode& node, std::string text);
void set_enabled(MenuNode& node, bool on);
void set_checked(MenuNode& node, bool on);
void set_accelerator(MenuNode& node, std::optional<Accelerator> accelerator);
void set_icon(MenuNode& node, std::shared_ptr<const Image> icon);
// After `children` changed: every shell of the container is filled anew.
void children_changed(MenuNode& container);

// A menu bar showing `menu`, its accelerators bound in `group`; the bar keeps
// the node alive.
GtkWidget* make_menu_bar(const std::shared_ptr<MenuNode>& menu, GtkAccelGroup* group);
// A popup menu showing `menu`, attached to `owner`; it keeps the node alive
// and destroys itself once closed.
GtkWidget* make_popup(const std::shared_ptr<MenuNode>& menu, GtkWidget* owner);

}  // namespace veneer::detail

// "plugin:menu|...": pages build native menus out of resources (menus,
// submenus and items, each with an id of the page's choosing), show a menu as
// a window's menu bar, as the application's menu (the bar of every window
// without a menu of its own) or as a popup, and change items in place. An
// activated item sends "veneer://menu-event" with its id; predefined items
// do their own work. Every answer that names a menu node describes it as
// {rid, id, kind}.
#include <kavel/glib_ptr.h>

#include "plugins/core_plugins.h"
#include "plugins/menu_model.h"
#include "plugins/plugin_support.h"

#include "app_state.h"
#include "window_layout.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

using Node = std::shared_ptr<MenuNode>;

Json describe(const MenuNode& node) {
    return Json{{"rid", node.rid}, {"id", node.id}, {"kind", std::string(menu_kind_name(node.kind))}};
}

// Turns page calls into changes of menu nodes. Arguments are read and checked before the model is
// touched, so a refused call leaves the menus as they were. The commands it hands out point back
// to this object, which must therefore stay at its address for as long as they exist.
class Menus {
public:
    explicit Menus(std::shared_ptr<ResourceTable> resources) : resources_(std::move(resources)) {}

    std::map<std::string, Command, std::less<>> commands();

private:
    // --- arguments ---
    args::Arg<Node> node_arg(const Invoke& call, std::string_view key = "rid") const {
        KAVEL_TRY(auto rid, args::required_u64(call, key));
        return resources_->get<MenuNode>(rid, "a menu or menu item");
    }
    args::Arg<Node> container_arg(const Invoke& call) const {
        KAVEL_TRY(Node node, node_arg(call));
        // Menus and submenus pass; for other kinds the failure names the node by its id.
        if (!is_container(node->kind)) return kavel::fail("menu item `" + node->id + "` holds no items");
        return node;
    }
    // The "items" to put into `container`: items and submenus, none of which
    // holds the container itself.
    args::Arg<std::vector<Node>> items_arg(const Invoke& call, const MenuNode* container) const;

    // A new node in the table; its id is the page's or made from its rid.
    Node add(AppHandle& app, MenuKind kind, const std::optional<std::string>& id) const {
        auto node = std::make_shared<MenuNode>();
        node->kind = kind;
        // Weak, so a menu kept in the table does not keep the application alive; on_activate gives
        // up once it is gone.
        node->app = state_of(app).weak_from_this();
        // Must come before the next line, which makes the default id from the rid that the table
        // gives: rid 7 becomes "menu-7".
        resources_->add(node);
        node->id = id.value_or("menu-" + std::to_string(node->rid));
        return node;
    }
    // Starts from the item's standard text and keys, which create may then replace with the page's
    // own.
    Node add_predefined(AppHandle& app, Predefined item) const {
        Node node = add(app, MenuKind::Predefined, std::nullopt);
        node->predefined = item;
        node->text = std::string(predefined_text(item));
        node->accelerator = predefined_accelerator(item);
        return node;
    }

    // --- commands ---
    Answer create(Invoke& call, AppHandle& app) const;
    Answer create_default(AppHandle& app) const;
    // Where put_items inserts; Given reads the call's "position" argument.
    enum class Place { End, Start, Given };
    Answer put_items(Invoke& call, Place place) const;
    Answer remove(Invoke& call) const;
    Answer remove_at(Invoke& call) const;
    Answer get(Invoke& call) const;
    Answer popup(Invoke& call, AppHandle& app) const;

    std::shared_ptr<ResourceTable> resources_;
};

// Returns the nodes in the order given, and an empty list when "items" is absent. A rid given
// twice is kept twice. One bad entry fails the whole call, before any menu has changed.
args::Arg<std::vector<Node>> Menus::items_arg(const Invoke& call, const MenuNode* container) const {
    KAVEL_TRY(const Json* list, args::optional_member(call, "items"));
    std::vector<Node> items;
    if (!list) return items;
    auto not_ids = [&] {
        return kavel::fail(args::rejection(call, "items", "invalid type, expected a sequence of resource ids"));
    };
    if (!list->is_array()) return not_ids();
    for (const Json& rid : *list) {
        // Negative and fractional numbers are refused here, along with anything that is not a
        // number.
        if (!rid.is_number_unsigned()) return not_ids();
        KAVEL_TRY(Node item, resources_->get<MenuNode>(rid.get<ResourceId>(), "a menu item"));
        // A Menu serves only as the top of a tree; nesting is what Submenu is for.
        if (item->kind == MenuKind::Menu) return kavel::fail("menu `" + item->id + "` cannot be an item");
        // If "Edit" holds "More", putting "Edit" into "More" is refused, because holds() finds
        // "More" below "Edit". Such a loop would send render_item and holds() round without end.
        if (container && (item.get() == container || holds(*item, *container)))
            return kavel::fail("menu `" + container->id + "` cannot hold itself");
        items.push_back(std::move(item));
    }
    return items;
}

Answer Menus::create(Invoke& call, AppHandle& app) const {
    KAVEL_TRY(auto kind_name, args::required_text(call, "kind"));
    auto kind = parse_menu_kind(kind_name);
    if (!kind) return kavel::fail(args::rejection(call, "kind", "unknown menu kind `" + kind_name + "`"));
    // The first bad argument is the answer.
    KAVEL_TRY(auto id, args::optional_text(call, "id"));
    KAVEL_TRY(auto text, args::optional_text(call, "text"));
    KAVEL_TRY(auto enabled, args::optional_bool(call, "enabled"));
    KAVEL_TRY(auto checked, args::optional_bool(call, "checked"));
    KAVEL_TRY(auto accelerator_text, args::optional_text(call, "accelerator"));
    KAVEL_TRY(auto predefined_name, args::optional_text(call, "item"));
    KAVEL_TRY(auto icon_rid, args::optional_u64(call, "icon"));

    std::optional<Predefined> predefined;
    if (*kind == MenuKind::Predefined) {
        // The name is asked for only when the kind is predefined; for other kinds "item" is read
        // but has no effect.
        if (!predefined_name) return kavel::fail(args::rejection(call, "item", "a predefined item needs its name"));
        predefined = parse_predefined(*predefined_name);
        if (!predefined)
            return kavel::fail(args::rejection(call, "item", "unknown predefined item `" + *predefined_name + "`"));
    }
    std::optional<Accelerator> accelerator;
    if (accelerator_text) {
        // Parsed before any node exists, so bad keys fail the call without leaving a half-made
        // item in the table.
        KAVEL_TRY(accelerator, parse_accelerator(*accelerator_text));
    }
    std::shared_ptr<const Image> icon;
    if (icon_rid) {
        KAVEL_TRY(icon, resources_->get<Image>(*icon_rid, "an image"));
    }
    // There is no container to pass, as a node that does not exist yet cannot be inside any of the
    // items.
    KAVEL_TRY(auto items, items_arg(call, nullptr));

    // From here on nothing can be refused. Both ways give an id made from the rid first, which the
    // page's id replaces if there is one.
    Node node = predefined ? add_predefined(app, *predefined) : add(app, *kind, std::nullopt);
    if (id) node->id = *id;
    // Absent text and accelerator leave what add_predefined set, so a "Copy" item without them
    // still reads "Copy" and shows Ctrl+C.
    if (text) node->text = *text;
    node->enabled = enabled.value_or(true);
    node->checked = checked.value_or(false);
    if (accelerator) node->accelerator = accelerator;
    node->icon = icon;
    // Items passed for a kind that holds none have been checked above, but are dropped here.
    if (is_container(node->kind)) node->children = std::move(items);
    return describe(*node);
}

// File, Edit, View and Window menus of predefined items.
Answer Menus::create_default(AppHandle& app) const {
    // Each call makes new nodes, so the two CloseWindow items, under File and Window, are separate
    // resources with ids of their own.
    auto submenu = [&](const char* text, std::initializer_list<Predefined> items) {
        Node node = add(app, MenuKind::Submenu, std::nullopt);
        node->text = text;
        for (Predefined item : items) node->children.push_back(add_predefined(app, item));
        return node;
    };
    using P = Predefined;
    Node menu = add(app, MenuKind::Menu, std::nullopt);
    menu->children = {
        submenu("File", {P::CloseWindow, P::Quit}),
        submenu("Edit", {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::Separator, P::SelectAll}),
        submenu("View", {P::Fullscreen}),
        submenu("Window", {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}),
    };
    // The call adds twenty resources: the menu, four submenus and fifteen items. Only the menu is
    // named in the answer; the page reaches the rest with "items" or "get".
    return describe(*menu);
}

// append (at the end), prepend (at the start) and insert (at "position").
Answer Menus::put_items(Invoke& call, Place place) const {
    KAVEL_TRY(Node container, container_arg(call));
    MenuNode& menu = *container;
    size_t position = place == Place::Start ? 0 : menu.children.size();
    if (place == Place::Given) {
        KAVEL_TRY(auto at, args::required_u64(call, "position"));
        // A position equal to the size is allowed and means the end: a menu of 3 items takes 0 to
        // 3.
        if (at > menu.children.size())
            return kavel::fail("position " + std::to_string(at) + " is beyond the " +
                               std::to_string(menu.children.size()) + " items of menu `" + menu.id + "`");
        position = size_t(at);
    }
    // Read before the insertion, so a bad rid leaves the menu unchanged. Passing the menu lets
    // items_arg refuse whatever would make it hold itself.
    KAVEL_TRY(auto items, items_arg(call, &menu));
    // The new items go in as one block and keep their order: prepending [a, b] to [c] gives a, b,
    // c.
    menu.children.insert(menu.children.begin() + std::ptrdiff_t(position), items.begin(), items.end());
    // The widgets do not watch `children`, so each change of the list needs this call to become
    // visible.
    children_changed(menu);
    return Json(nullptr);
}

Answer Menus::remove(Invoke& call) const {
    KAVEL_TRY(Node container, container_arg(call));
    KAVEL_TRY(Node item, node_arg(call, "item"));
    MenuNode& menu = *container;
    // Looks for the same node, not for an equal id, and only among the direct children. If the
    // node stands there several times, the first place is the one removed.
    auto it = std::find(menu.children.begin(), menu.children.end(), item);
    if (it == menu.children.end()) return kavel::fail("menu `" + menu.id + "` does not hold item `" + item->id + "`");
    // Only the menu's share of the node is given up. The table still has it, so the page can put
    // the item into another menu.
    menu.children.erase(it);
    children_changed(menu);
    return Json(nullptr);
}

// The item removed, or null when nothing stands at that position.
Answer Menus::remove_at(Invoke& call) const {
    KAVEL_TRY(Node container, container_arg(call));
    KAVEL_TRY(auto position, args::required_u64(call, "position"));
    MenuNode& menu = *container;
    // A position past the end is answered with null here, whereas insert treats it as an error.
    if (position >= menu.children.size()) return Json(nullptr);
    // Takes a share of the node before erasing it, so there is still a node to describe at the
    // end.
    Node removed = menu.children[size_t(position)];
    menu.children.erase(menu.children.begin() + std::ptrdiff_t(position));
    children_changed(menu);
    return describe(*removed);
}

// The first item with that id, searched depth first through the submenus.
Answer Menus::get(Invoke& call) const {
    KAVEL_TRY(Node container, container_arg(call));
    KAVEL_TRY(auto id, args::required_text(call, "id"));
    // A std::function, because the search has to call itself by name. A child's own subtree is
    // searched before its next sibling, so a match inside the first submenu wins over a later item
    // at the top. The container's own id is not compared.
    std::function<const MenuNode*(const MenuNode&)> find = [&](const MenuNode& menu) -> const MenuNode* {
        for (const auto& child : menu.children) {
            if (child->id == id) return child.get();
            if (const MenuNode* found = find(*child)) return found;
        }
        return nullptr;
    };
    const MenuNode* found = find(*container);
    return found ? describe(*found) : Json(nullptr);
}

// At "at" ({x, y}, logical pixels in the web view) or at the pointer.
Answer Menus::popup(Invoke& call, AppHandle& app) const {
    // Submenus may be shown as popups too, not only menus.
    KAVEL_TRY(Node menu, container_arg(call));
    KAVEL_TRY(auto window, target_window(call, app));
    KAVEL_TRY(const Json* at, args::optional_member(call, "at"));
    // The object test has to come first, since the members are looked up only in an object. The
    // null default makes a missing "x" or "y" fail the number test, so {x: 5} alone is refused.
    if (at && !(at->is_object() && at->value("x", Json()).is_number() && at->value("y", Json()).is_number()))
        return kavel::fail(args::rejection(call, "at", "expected a position {x, y}"));
    GtkWidget* webview = GTK_WIDGET(window->webview);
    GdkWindow* area = gtk_widget_get_window(webview);
    // Tested before make_popup, because the popup destroys itself only on closing, and one that
    // was never shown would not close.
    if (!area) return kavel::fail("window `" + window->label + "` is not shown");
    GtkWidget* popup = make_popup(menu, webview);
    // A call from the page comes with no input event, which GTK wants to
    // place the menu and take the pointer: one made here stands for it. The
    // event holds a reference to its window and releases it when freed.
    kavel::glib::Owned<GdkEvent, gdk_event_free> trigger(gdk_event_new(GDK_BUTTON_PRESS));
    trigger->button.window = GDK_WINDOW(g_object_ref(area));
    trigger->button.time = GDK_CURRENT_TIME;
    if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(webview)))
        gdk_event_set_device(trigger.get(), gdk_seat_get_pointer(seat));
    if (at) {
        // Fractions are cut off, so x = 10.7 becomes 10. The one-pixel rectangle is relative to
        // the web view's own GDK window, and matching the north-west corners puts the menu's top
        // left at that point.
        GdkRectangle point{int((*at)["x"].get<double>()), int((*at)["y"].get<double>()), 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(popup), area, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                               trigger.get());
    } else {
        gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger.get());
    }
    // The answer does not wait for the menu to close; what the user picks arrives later through
    // on_activate.
    return Json(nullptr);
}

// The window's own accelerator group, where its menu bar binds its keys.
GtkAccelGroup* accel_group(GtkWindow* window) {
    constexpr const char* kAccelGroup = "veneer-accel-group";
    // Made on first use and then shared by every bar that the window gets, so replacing the menu
    // does not pile up groups on the window.
    auto* group = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(window), kAccelGroup));
    if (!group) {
        group = gtk_accel_group_new();
        gtk_window_add_accel_group(window, group);
        // The reference from gtk_accel_group_new passes to the window's data and is released with
        // it, so callers must not release the group that they get.
        g_object_set_data_full(G_OBJECT(window), kAccelGroup, group, g_object_unref);
    }
    return group;
}

// Marks a window whose bar came from set_as_window_menu, so that set_as_app_menu leaves it alone.
constexpr const char* kOwnMenu = "veneer-own-menu";

// Puts `menu` as the bar of the window, in place of the bar it had.
void install_bar(WindowState& w, const Node& menu, bool own) {
    // The old bar goes first, so the window never has two. The new one is then built with the
    // window's accelerator group.
    remove_menu_bar(w);
    add_menu_bar(w, make_menu_bar(menu, accel_group(w.window)));
    // False becomes a null pointer, which reads the same as no mark at all, so a bar of the
    // application's menu can be replaced by a later one.
    g_object_set_data(G_OBJECT(w.window), kOwnMenu, GINT_TO_POINTER(own));
}

// A property command: the node of "rid", of one of `kinds`, handed to `fn`.
template <class Get, class F>
Command property_command(Get get_node, const std::vector<MenuKind>& kinds, const std::string& property, F fn) {
    // Everything is captured by value, since the command is called long after the arguments of
    // property_command are gone.
    return [get_node, kinds, property, fn](Invoke& call, AppHandle&) -> Answer {
        KAVEL_TRY(Node node, get_node(call));
        MenuNode& n = *node;
        // A separator is refused even where Predefined is among the kinds: "text" works for a
        // "Copy" item but fails for a separator, which has no label.
        bool separator = n.kind == MenuKind::Predefined && n.predefined == Predefined::Separator;
        if (separator || std::find(kinds.begin(), kinds.end(), n.kind) == kinds.end())
            return kavel::fail("menu item `" + n.id + "` has no " + property);
        return fn(call, n);
    };
}

}  // namespace

std::map<std::string, Command, std::less<>> Menus::commands() {
    using K = MenuKind;
    // Captures this object by pointer, as do the other commands that use it; MenuPlugin below
    // keeps it in place.
    auto node_of = [this](const Invoke& call) { return node_arg(call); };
    const std::vector<K> with_text{K::Submenu, K::Item, K::Check, K::Icon, K::Predefined};
    // Predefined items are absent here and in the next list, so pages can rename them but not
    // disable them or change their keys once made.
    const std::vector<K> with_enabled{K::Submenu, K::Item, K::Check, K::Icon};
    const std::vector<K> with_accelerator{K::Item, K::Check, K::Icon};

    // Makes the handler for a yes/no property from its argument name and the menu_model function
    // that applies it to the node and its widgets.
    auto set_bool = [](const char* key, void (*set)(MenuNode&, bool)) {
        return [key, set](Invoke& call, MenuNode& n) -> Answer {
            KAVEL_TRY(bool on, args::required_bool(call, key));
            set(n, on);
            return Json(nullptr);
        };
    };
    // The menu-bar commands take only a Menu.
    auto menu_of = [this](const Invoke& call) -> args::Arg<Node> {
        KAVEL_TRY(Node node, node_arg(call));
        // A submenu is refused here, although container_arg would accept it.
        if (node->kind != K::Menu) return kavel::fail("menu item `" + node->id + "` is not a menu");
        return node;
    };

    return {
        {"new", [this](Invoke& call, AppHandle& app) { return create(call, app); }},
        {"create_default", [this](Invoke&, AppHandle& app) { return create_default(app); }},
        {"append", [this](Invoke& call, AppHandle&) { return put_items(call, Place::End); }},
        {"prepend", [this](Invoke& call, AppHandle&) { return put_items(call, Place::Start); }},
        {"insert", [this](Invoke& call, AppHandle&) { return put_items(call, Place::Given); }},
        {"remove", [this](Invoke& call, AppHandle&) { return remove(call); }},
        {"remove_at", [this](Invoke& call, AppHandle&) { return remove_at(call); }},
        {"get", [this](Invoke& call, AppHandle&) { return get(call); }},
        {"items",
         [this](Invoke& call, AppHandle&) -> Answer {
             KAVEL_TRY(Node menu, container_arg(call));
             Json list = Json::array();
             // Lists the direct children only, in the order shown; a submenu appears as one entry,
             // to be asked for its own items.
             for (const auto& child : menu->children) list.push_back(describe(*child));
             return list;
         }},
        {"popup", [this](Invoke& call, AppHandle& app) { return popup(call, app); }},
        {"set_as_window_menu",
         [menu_of](Invoke& call, AppHandle& app) -> Answer {
             KAVEL_TRY(Node menu, menu_of(call));
             KAVEL_TRY(auto window, target_window(call, app));
             // The mark set by `true` keeps this bar in place when an application menu is set
             // later.
             install_bar(*window, menu, true);
             return Json(nullptr);
         }},
        {"set_as_app_menu",
         [menu_of](Invoke& call, AppHandle& app) -> Answer {
             KAVEL_TRY(Node menu, menu_of(call));
             for (const auto& window : app.windows()) {
                 auto state = state_of(app).find_window(window.label());
                 // Skips states without a GTK window and windows with a menu of their own. Each
                 // remaining window gets a separate bar, and all of them show the same nodes, so
                 // one change reaches every window.
                 if (state && state->window && !g_object_get_data(G_OBJECT(state->window), kOwnMenu))
                     install_bar(*state, menu, false);
             }
             return Json(nullptr);
         }},
        // macOS keeps these two menus itself; elsewhere there is nothing to do.
        {"set_as_help_menu_for_nsapp", property_command(node_of, {K::Submenu}, "place in the macOS menus",
                                                        [](Invoke&, MenuNode&) -> Answer { return Json(nullptr); })},
        {"set_as_windows_menu_for_nsapp", property_command(node_of, {K::Submenu}, "place in the macOS menus",
                                                           [](Invoke&, MenuNode&) -> Answer { return Json(nullptr); })},
        {"text",
         property_command(node_of, with_text, "text", [](Invoke&, MenuNode& n) -> Answer { return Json(n.text); })},
        {"set_text", property_command(node_of, with_text, "text",
                                      [](Invoke& call, MenuNode& n) -> Answer {
                                          KAVEL_TRY(auto text, args::required_text(call, "text"));
                                          set_text(n, std::move(text));
                                          return Json(nullptr);
                                      })},
        {"is_enabled", property_command(node_of, with_enabled, "enabled state",
                                        [](Invoke&, MenuNode& n) -> Answer { return Json(n.enabled); })},
        {"set_enabled", property_command(node_of, with_enabled, "enabled state", set_bool("enabled", set_enabled))},
        {"is_checked", property_command(node_of, {K::Check}, "checked state",
                                        [](Invoke&, MenuNode& n) -> Answer { return Json(n.checked); })},
        {"set_checked", property_command(node_of, {K::Check}, "checked state", set_bool("checked", set_checked))},
        {"set_accelerator", property_command(node_of, with_accelerator, "accelerator",
                                             [](Invoke& call, MenuNode& n) -> Answer {
                                                 KAVEL_TRY(auto text, args::optional_text(call, "accelerator"));
                                                 std::optional<Accelerator> accelerator;
                                                 // Without an "accelerator" the optional stays empty,
                                                 // and set_accelerator then removes the keys from the
                                                 // item. Text that cannot be parsed fails the call
                                                 // and leaves the old keys in place.
                                                 if (text) {
                                                     KAVEL_TRY(accelerator, parse_accelerator(*text));
                                                 }
                                                 set_accelerator(n, accelerator);
                                                 return Json(nullptr);
                                             })},
        {"set_icon", property_command(node_of, {K::Icon}, "icon",
                                      [this](Invoke& call, MenuNode& n) -> Answer {
                                          KAVEL_TRY(auto rid, args::optional_u64(call, "icon"));
                                          std::shared_ptr<const Image> icon;
                                          // Without an "icon" the pointer stays null, which clears
                                          // the picture on every widget of the item.
                                          if (rid) {
                                              KAVEL_TRY(icon, resources_->get<Image>(*rid, "an image"));
                                          }
                                          set_icon(n, icon);
                                          return Json(nullptr);
                                      })},
    };
}

std::unique_ptr<Plugin> make_menu_plugin(std::shared_ptr<ResourceTable> resources) {
    // The commands hold the Menus by pointer; the plugin owns it for as long.
    class MenuPlugin final : public Plugin {
    public:
        // `commands_` is built by calling into `menus_`, so `menus_` must already exist. Members
        // are initialised in the order they are declared, not in the order written here.
        explicit MenuPlugin(std::shared_ptr<ResourceTable> resources)
            : menus_(std::make_unique<Menus>(std::move(resources))), commands_("menu", menus_->commands()) {}
        std::string_view name() const override { return commands_.name(); }
        bool handle(std::string_view command, Invoke& call, AppHandle& app) override {
            return commands_.handle(command, call, app);
        }

    private:
        // Must stay declared before `commands_`. Destruction runs the other way, so the commands
        // go before the Menus they point into. Being on the heap, the Menus keeps its address
        // whatever happens to the plugin object.
        std::unique_ptr<Menus> menus_;
        CommandPlugin commands_;
    };
    return std::make_unique<MenuPlugin>(std::move(resources));
}

}  // namespace veneer::detail

/*
 * Keeps each menu node in step with all the GTK widgets that show it. make_menu_bar and make_popup
 * build a shell and fill it through attach_shell, fill_shell and render_item, which call each
 * other down the tree and note each widget in the node's `views` or `shells`. The setters change
 * the node first and then walk those lists, and forget_widget takes a widget out again when GTK
 * destroys it. Clicks come back through on_activate, which either runs a predefined action or
 * sends the page an event. The `syncing` flag tells changes made by this code from clicks of the
 * user.
 */
#include "plugins/menu_model.h"

#include <algorithm>
#include <array>
#include <utility>

#include <kavel/glib_ptr.h>
#include <veneer/app.h>

#include "app_state.h"
#include "window_state.h"

namespace veneer::detail {

namespace {

// Read in both directions, by parse_menu_kind and menu_kind_name. Every MenuKind needs a row here,
// because menu_kind_name uses the search result without testing for the end.
constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKinds{{
    {MenuKind::Menu, "Menu"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::Item, "MenuItem"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
    {MenuKind::Predefined, "Predefined"},
}};

struct PredefinedInfo {
    Predefined item;
    std::string_view name;
    std::string_view text;
    // Written in the syntax that parse_accelerator reads; empty means that the item shows no keys.
    std::string_view accelerator;
};

// Every Predefined value needs its row, as info() uses what it finds without a test for the end.
constexpr std::array<PredefinedInfo, 12> kPredefined{{
    {Predefined::Separator, "Separator", "", ""},
    {Predefined::Undo, "Undo", "Undo", "Ctrl+Z"},
    {Predefined::Redo, "Redo", "Redo", "Ctrl+Shift+Z"},
    {Predefined::Cut, "Cut", "Cut", "Ctrl+X"},
    {Predefined::Copy, "Copy", "Copy", "Ctrl+C"},
    {Predefined::Paste, "Paste", "Paste", "Ctrl+V"},
    {Predefined::SelectAll, "SelectAll", "Select All", "Ctrl+A"},
    {Predefined::Minimize, "Minimize", "Minimize", ""},
    {Predefined::Maximize, "Maximize", "Maximize", ""},
    {Predefined::Fullscreen, "Fullscreen", "Toggle Full Screen", "F11"},
    {Predefined::CloseWindow, "CloseWindow", "Close Window", "Ctrl+W"},
    {Predefined::Quit, "Quit", "Quit", "Ctrl+Q"},
}};

const PredefinedInfo& info(Predefined item) {
    return *std::find_if(kPredefined.begin(), kPredefined.end(), [&](const auto& p) { return p.item == item; });
}

// Key names as pages write them, where GDK spells them otherwise.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kKeyNames{{
    {"Enter", "Return"},
    {"Esc", "Escape"},
    {"Space", "space"},
    {"Plus", "plus"},
    {"Backspace", "BackSpace"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
    {"Del", "Delete"},
}};

// Compares without regard to ASCII case, so "CTRL" and "Ctrl" are the same. An unknown word gives
// nullopt, which makes parse_accelerator refuse the whole text.
std::optional<GdkModifierType> parse_modifier(std::string_view word) {
    std::string folded(word);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) { return g_ascii_tolower(c); });
    // Linux has no Command key: the "Cmd or Ctrl" forms mean Control here.
    if (folded == "ctrl" || folded == "control" || folded == "cmdorctrl" || folded == "commandorcontrol")
        return GDK_CONTROL_MASK;
    if (folded == "shift") return GDK_SHIFT_MASK;
    if (folded == "alt" || folded == "option") return GDK_MOD1_MASK;
    if (folded == "super" || folded == "meta" || folded == "cmd" || folded == "command") return GDK_SUPER_MASK;
    return std::nullopt;
}

// Gives 0 for a key that GDK does not know. A single character is lowered first, so "Ctrl+Q" and
// "Ctrl+q" mean the same key, and Shift counts only when it is named as a modifier.
guint parse_key(std::string_view word) {
    if (word.size() == 1) return gdk_unicode_to_keyval(gunichar(g_ascii_tolower(word[0])));
    std::string name(word);
    // These names must match in case as well; any other name, such as "F11", goes to GDK
    // unchanged.
    for (const auto& [page, gdk] : kKeyNames)
        if (word == page) name = gdk;
    guint key = gdk_keyval_from_name(name.c_str());
    return key == GDK_KEY_VoidSymbol ? 0 : key;
}

// --- widgets -------------------------------------------------------------

void forget_widget(GtkWidget* widget, gpointer data) {
    // Serves items and shells alike: a widget is looked for in both lists. When the node has gone
    // before its widget there are no lists left to tidy.
    auto node = static_cast<std::weak_ptr<MenuNode>*>(data)->lock();
    if (!node) return;
    std::erase_if(node->views, [&](const ItemView& v) { return v.item == widget; });
    std::erase_if(node->shells, [&](const ShellView& s) { return GTK_WIDGET(s.shell) == widget; });
}

// GLib calls this when the signal connection is dropped, which frees the weak pointer made in
// connect_node.
void delete_weak_node(gpointer data, GClosure*) { delete static_cast<std::weak_ptr<MenuNode>*>(data); }

void connect_node(GtkWidget* widget, const char* signal, GCallback callback, const std::shared_ptr<MenuNode>& node) {
    // The handler gets a weak pointer of its own, so a connection never keeps a node alive, and a
    // signal that comes after the node's end finds an empty lock().
    g_signal_connect_data(widget, signal, callback, new std::weak_ptr<MenuNode>(node), delete_weak_node,
                          GConnectFlags(0));
}

// Keeps `node` alive as long as `widget`.
void hold_node(GtkWidget* widget, const std::shared_ptr<MenuNode>& node) {
    g_object_set_data_full(G_OBJECT(widget), "veneer-menu", new std::shared_ptr<MenuNode>(node),
                           [](gpointer data) { delete static_cast<std::shared_ptr<MenuNode>*>(data); });
}

// The window that an item belongs to: up through the menus it sits in to
// the widget each is attached to.
GtkWindow* owner_window(GtkWidget* widget) {
    // Walking up by parents alone would stop at the popup window that GTK puts around each
    // GtkMenu. For "Undo" in an "Edit" submenu, the path jumps from the menu to the "Edit" item it
    // is attached to, then climbs through the bar to the real window. A menu attached to nothing
    // ends the loop with null.
    while (widget) {
        GtkWidget* parent = gtk_widget_get_parent(widget);
        if (parent && GTK_IS_MENU(parent)) {
            widget = gtk_menu_get_attach_widget(GTK_MENU(parent));
            continue;
        }
        if (!parent) return GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
        widget = parent;
    }
    return nullptr;
}

std::shared_ptr<WindowState> window_of(AppState& app, GtkWidget* item) {
    GtkWindow* window = owner_window(item);
    std::lock_guard lock(app.windows_mutex);
    // Testing `window` keeps an item without an owner from matching a state whose own window is
    // null.
    for (const auto& [label, state] : app.windows)
        if (window && state->window == window) return state;
    return nullptr;
}

void run_predefined(AppState& app, Predefined item, GtkWidget* widget) {
    // Quit comes before the window lookup because it needs no window; the other actions do nothing
    // when none is found.
    if (item == Predefined::Quit) return AppHandle(app.shared_from_this()).request_exit(0);
    auto w = window_of(app, widget);
    if (!w || !w->window) return;
    auto edit = [&](const char* command) { webkit_web_view_execute_editing_command(w->webview, command); };
    switch (item) {
        case Predefined::Undo: return edit(WEBKIT_EDITING_COMMAND_UNDO);
        case Predefined::Redo: return edit(WEBKIT_EDITING_COMMAND_REDO);
        case Predefined::Cut: return edit(WEBKIT_EDITING_COMMAND_CUT);
        case Predefined::Copy: return edit(WEBKIT_EDITING_COMMAND_COPY);
        case Predefined::Paste: return edit(WEBKIT_EDITING_COMMAND_PASTE);
        case Predefined::SelectAll: return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
        case Predefined::Minimize: return gtk_window_iconify(w->window);
        case Predefined::Maximize:
            return gtk_window_is_maximized(w->window) ? gtk_window_unmaximize(w->window)
                                                      : gtk_window_maximize(w->window);
        case Predefined::Fullscreen:
            return w->fullscreen ? gtk_window_unfullscreen(w->window) : gtk_window_fullscreen(w->window);
        case Predefined::CloseWindow: return gtk_window_close(w->window);
        // Separators end here, though render_item connects no activation to them; Quit has
        // returned above.
        default: return;
    }
}

void on_activate(GtkMenuItem* widget, gpointer data) {
    auto node = static_cast<std::weak_ptr<MenuNode>*>(data)->lock();
    // GTK also emits "activate" when code sets a check item and when a submenu opens; neither is a
    // choice by the user, so neither may send an event.
    if (!node || node->syncing || node->kind == MenuKind::Submenu) return;
    auto app = node->app.lock();
    if (!app) return;
    // Returns before the emit below, so predefined items send no menu event.
    if (node->kind == MenuKind::Predefined) return run_predefined(*app, node->predefined, GTK_WIDGET(widget));
    if (node->kind == MenuKind::Check) {
        // GTK has toggled this widget already; the node and its other widgets follow.
        bool on = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
        // Done before the event goes out, so a page that asks for the state in response reads the
        // new one. The activations that this causes on the node's other widgets come back here
        // with `syncing` set and are dropped.
        set_checked(*node, on);
    }
    AppHandle(app).emit("veneer://menu-event", Json{{"id", node->id}});
}

void apply_accelerator(ItemView& view, const std::optional<Accelerator>& accelerator, bool bind) {
    if (!view.label) return;
    // The old binding is removed by the key kept in the view, because the node already holds the
    // new accelerator. A `bound_key` of 0 means that nothing is bound.
    if (view.group && view.bound_key) {
        gtk_widget_remove_accelerator(view.item, view.group, view.bound_key, view.bound_modifiers);
        view.bound_key = 0;
    }
    guint key = accelerator ? accelerator->key : 0;
    GdkModifierType modifiers = accelerator ? accelerator->modifiers : GdkModifierType(0);
    // The label shows the keys whether or not they are bound; key 0 clears them.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(view.label), key, modifiers);
    // Popups pass no group, so their keys are shown but not bound.
    if (bind && view.group && key) {
        gtk_widget_add_accelerator(view.item, "activate", view.group, key, modifiers, GTK_ACCEL_VISIBLE);
        view.bound_key = key;
        view.bound_modifiers = modifiers;
    }
}

// Predefined items only show their keys: the web view handles the editing
// keys itself, and binding them on the window would take them from it.
bool binds_accelerator(const MenuNode& node) { return node.kind != MenuKind::Predefined; }

void apply_icon(ItemView& view, const std::shared_ptr<const Image>& icon) {
    if (!view.image) return;
    if (!icon) {
        gtk_image_clear(GTK_IMAGE(view.image));
        return;
    }
    auto pixbuf = pixbuf_from_image(*icon);
    // Both sides become 16 pixels whatever the picture's shape, so a 64 x 32 icon is squeezed into
    // a square.
    kavel::glib::ObjectPtr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(pixbuf.get(), 16, 16, GDK_INTERP_BILINEAR));
    gtk_image_set_from_pixbuf(GTK_IMAGE(view.image), scaled.get());
}

// Declared early because render_item calls it for submenus, and it comes back to render_item
// through fill_shell.
void attach_shell(const std::shared_ptr<MenuNode>& container, GtkMenuShell* shell, GtkAccelGroup* group);

// Builds one new widget for the node, with its whole subtree if it is a submenu. Each call adds a
// view, so a node shown in a bar and in a popup has two.
GtkWidget* render_item(const std::shared_ptr<MenuNode>& node, GtkAccelGroup* group) {
    ItemView view;
    view.group = group;
    if (node->kind == MenuKind::Predefined && node->predefined == Predefined::Separator) {
        view.item = gtk_separator_menu_item_new();
    } else {
        view.item = node->kind == MenuKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
        view.label = gtk_accel_label_new(node->text.c_str());
        gtk_label_set_xalign(GTK_LABEL(view.label), 0);
        gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(view.label), view.item);
        if (node->kind == MenuKind::Icon) {
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            view.image = gtk_image_new();
            gtk_box_pack_start(GTK_BOX(box), view.image, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(box), view.label, TRUE, TRUE, 0);
            gtk_container_add(GTK_CONTAINER(view.item), box);
            apply_icon(view, node->icon);
        } else {
            gtk_container_add(GTK_CONTAINER(view.item), view.label);
        }
        gtk_widget_set_sensitive(view.item, node->enabled);
        if (node->kind == MenuKind::Check) {
            // A new check item starts unchecked, so setting it to true makes GTK emit "activate".
            // The flag, and connecting on_activate only further down, keep that from passing for a
            // click.
            node->syncing = true;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(view.item), node->checked);
            node->syncing = false;
        }
        apply_accelerator(view, node->accelerator, binds_accelerator(*node));
        connect_node(view.item, "activate", G_CALLBACK(on_activate), node);
    }
    connect_node(view.item, "destroy", G_CALLBACK(forget_widget), node);
    // The list gets a copy, so the view must be complete by now. Stored before apply_accelerator,
    // it would lack `bound_key`, and a later change could not unbind the old keys.
    node->views.push_back(view);
    if (node->kind == MenuKind::Submenu) {
        GtkWidget* submenu = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(view.item), submenu);
        // Recurses through the submenu's children. This ends only because no menu may hold itself,
        // a rule that Menus::items_arg enforces.
        attach_shell(node, GTK_MENU_SHELL(submenu), group);
    }
    gtk_widget_show_all(view.item);
    return view.item;
}

void fill_shell(const MenuNode& container, GtkMenuShell* shell, GtkAccelGroup* group) {
    for (const auto& child : container.children) gtk_menu_shell_append(shell, render_item(child, group));
}

void attach_shell(const std::shared_ptr<MenuNode>& container, GtkMenuShell* shell, GtkAccelGroup* group) {
    // Recorded so that children_changed can later refill this shell with the same accelerator
    // group.
    container->shells.push_back({shell, group});
    connect_node(GTK_WIDGET(shell), "destroy", G_CALLBACK(forget_widget), container);
    fill_shell(*container, shell, group);
}

}  // namespace

std::optional<MenuKind> parse_menu_kind(std::string_view name) {
    for (const auto& [kind, text] : kKinds)
        if (text == name) return kind;
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    return std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& k) { return k.first == kind; })->second;
}

std::optional<Predefined> parse_predefined(std::string_view name) {
    for (const auto& p : kPredefined)
        if (p.name == name) return p.item;
    return std::nullopt;
}

std::string_view predefined_text(Predefined item) { return info(item).text; }

std::optional<Accelerator> predefined_accelerator(Predefined item) {
    if (info(item).accelerator.empty()) return std::nullopt;
    auto parsed = parse_accelerator(info(item).accelerator);
    return parsed ? std::optional(*parsed) : std::nullopt;
}

// Reads words up to each "+" as modifiers and the rest as the key. In "CmdOrCtrl+Shift+Q" the "+"
// at 9 and 15 end two modifiers, and "Q" from 16 on is the key.
kavel::Result<Accelerator> parse_accelerator(std::string_view text) {
    Accelerator out{std::string(text)};
    auto invalid = [&] { return kavel::fail("invalid accelerator `" + std::string(text) + "`"); };
    size_t start = 0;
    while (true) {
        size_t plus = text.find('+', start);
        // A "+" as the last character is the key itself ("Ctrl++").
        if (plus == std::string_view::npos || plus + 1 == text.size()) {
            // For "Ctrl++" the search from 5 finds the last character, so the key is "+". For
            // "Ctrl+" the "+" at 4 is already last, so the whole text is tried as a key name and
            // refused; an empty text is refused too.
            std::string_view key = text.substr(start);
            out.key = key.empty() ? 0 : parse_key(key);
            if (!out.key) return invalid();
            return out;
        }
        auto modifier = parse_modifier(text.substr(start, plus - start));
        if (!modifier) return invalid();
        out.modifiers = GdkModifierType(out.modifiers | *modifier);
        start = plus + 1;
    }
}

bool is_container(MenuKind kind) { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }

// Compares nodes by address, not by id, since pages choose ids and may repeat them. The container
// itself does not count as below itself.
bool holds(const MenuNode& container, const MenuNode& node) {
    return std::any_of(container.children.begin(), container.children.end(),
                       [&](const auto& child) { return child.get() == &node || holds(*child, node); });
}

void set_text(MenuNode& node, std::string text) {
    node.text = std::move(text);
    for (auto& view : node.views)
        if (view.label) gtk_label_set_text(GTK_LABEL(view.label), node.text.c_str());
}

void set_enabled(MenuNode& node, bool on) {
    node.enabled = on;
    for (auto& view : node.views) gtk_widget_set_sensitive(view.item, on);
}

// Only for Check nodes, whose widgets are all GtkCheckMenuItems: on_activate and the plugin's
// commands test the kind first.
void set_checked(MenuNode& node, bool on) {
    node.checked = on;
    // Setting a widget that differs from `on` emits "activate"; without the flag each one would
    // send the page another event.
    node.syncing = true;
    for (auto& view : node.views) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(view.item), on);
    node.syncing = false;
}

void set_accelerator(MenuNode& node, std::optional<Accelerator> accelerator) {
    node.accelerator = std::move(accelerator);
    for (auto& view : node.views) apply_accelerator(view, node.accelerator, binds_accelerator(node));
}

void set_icon(MenuNode& node, std::shared_ptr<const Image> icon) {
    node.icon = std::move(icon);
    for (auto& view : node.views) apply_icon(view, node.icon);
}

void children_changed(MenuNode& container) {
    // Copied: destroying the old items edits the views of other nodes only,
    // but stay safe against a shell going away meanwhile.
    auto shells = container.shells;
    // Refills every place where the container is shown, a bar as well as an open popup.
    for (const auto& view : shells) {
        kavel::glib::ListPtr old(gtk_container_get_children(GTK_CONTAINER(view.shell)));
        // Each destroyed item runs forget_widget, which drops its view from its node, and likewise
        // the shells of submenus below it. GTK returned a list made for this call, so destroying
        // items does not disturb the walk.
        for (GList* it = old.get(); it; it = it->next) gtk_widget_destroy(GTK_WIDGET(it->data));
        fill_shell(container, view.shell, view.group);
    }
}

GtkWidget* make_menu_bar(const std::shared_ptr<MenuNode>& menu, GtkAccelGroup* group) {
    GtkWidget* bar = gtk_menu_bar_new();
    // Only the top node is held by the widget; the nodes below live through its `children`.
    hold_node(bar, menu);
    attach_shell(menu, GTK_MENU_SHELL(bar), group);
    return bar;
}

GtkWidget* make_popup(const std::shared_ptr<MenuNode>& menu, GtkWidget* owner) {
    GtkWidget* popup = gtk_menu_new();
    hold_node(popup, menu);
    // The attachment is also how owner_window gets from a popup's item to the window, which
    // predefined items need.
    gtk_menu_attach_to_widget(GTK_MENU(popup), owner, nullptr);
    attach_shell(menu, GTK_MENU_SHELL(popup), nullptr);
    // An item's activation comes after the menu closes: destroy it later.
    g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                         g_idle_add(
                             +[](gpointer widget) -> gboolean {
                                 // Runs once from the main loop, after the activation has been
                                 // handled, and lets go of the node that the popup held.
                                 gtk_widget_destroy(GTK_WIDGET(widget));
                                 return G_SOURCE_REMOVE;
                             },
                             shell);
                     }),
                     nullptr);
    return popup;
}

}  // namespace veneer::detail

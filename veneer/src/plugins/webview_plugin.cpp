// "plugin:webview|...": the web views (one per window, with the window's
// label), and where each sits in its window, in physical pixels; a menu bar
// above it moves it down. The developer-tools toggle is not carried out.
#include "plugins/core_plugins.h"
#include "plugins/plugin_support.h"

#include "window_state.h"

namespace veneer::detail {

namespace {

// A query of the web view that "label" names, the caller's by default.
template <class F>
Command on_webview(F fn) {
    return [fn](Invoke& call, AppHandle& app) -> Answer {
        KAVEL_TRY(auto window, target_window(call, app));
        WindowState& w = *window;
        GtkAllocation area;
        gtk_widget_get_allocation(GTK_WIDGET(w.webview), &area);
        return fn(area, gtk_widget_get_scale_factor(GTK_WIDGET(w.webview)));
    };
}

}  // namespace

std::unique_ptr<Plugin> make_webview_plugin() {
    std::map<std::string, Command, std::less<>> commands{
        {"get_all_webviews",
         [](Invoke&, AppHandle& app) -> Answer {
             Json list = Json::array();
             for (const auto& window : app.windows())
                 list.push_back({{"label", window.label()}, {"window_label", window.label()}});
             return list;
         }},
        {"webview_position", on_webview([](const GtkAllocation& a, int scale) -> Answer {
             return Json{{"x", a.x * scale}, {"y", a.y * scale}};
         })},
        {"webview_size", on_webview([](const GtkAllocation& a, int scale) -> Answer {
             return Json{{"width", a.width * scale}, {"height", a.height * scale}};
         })},
    };
    return std::make_unique<CommandPlugin>("webview", std::move(commands));
}

}  // namespace veneer::detail

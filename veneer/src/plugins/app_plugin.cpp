// "plugin:app|...": what the application is built with. The listener
// commands are not carried out.
#include "plugins/core_plugins.h"
#include "plugins/plugin_support.h"

namespace veneer::detail {

namespace {

constexpr const char* kVeneerVersion = "0.1.0";

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() {
    std::map<std::string, Command, std::less<>> commands{
        {"name", [](Invoke&, AppHandle& app) -> Answer { return Json(app.context().product_name); }},
        {"version", [](Invoke&, AppHandle& app) -> Answer { return Json(app.context().version); }},
        {"identifier", [](Invoke&, AppHandle& app) -> Answer { return Json(app.context().identifier); }},
        // The framework is not told how the program was packaged.
        {"bundle_type", [](Invoke&, AppHandle&) -> Answer { return Json(nullptr); }},
        {"supports_multiple_windows", [](Invoke&, AppHandle&) -> Answer { return Json(true); }},
        {"veneer_version", [](Invoke&, AppHandle&) -> Answer { return Json(kVeneerVersion); }},
    };
    return std::make_unique<CommandPlugin>("app", std::move(commands));
}

}  // namespace veneer::detail

// "plugin:resources|close": releases an image or a menu by its id.
#include "plugins/core_plugins.h"
#include "plugins/plugin_support.h"
#include "plugins/resource_table.h"

namespace veneer::detail {

// The command captures its own shared_ptr, so the table lives at least as long as the plugin.
// Closing the same id twice fails the second time, because the first call already erased the
// entry.
std::unique_ptr<Plugin> make_resources_plugin(const std::shared_ptr<ResourceTable>& resources) {
    std::map<std::string, Command, std::less<>> commands{
        {"close",
         [resources](Invoke& call, AppHandle&) -> Answer {
             KAVEL_TRY(auto rid, args::required_u64(call, "rid"));
             if (!resources->close(rid)) return kavel::fail(ResourceTable::not_found_text(rid));
             return Json(nullptr);
         }},
    };
    return std::make_unique<CommandPlugin>("resources", std::move(commands));
}

}  // namespace veneer::detail

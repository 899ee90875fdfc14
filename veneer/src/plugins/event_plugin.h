// "plugin:event|...": pages listen to, stop listening to and send events.
#pragma once

#include <memory>

#include <veneer/plugin.h>

namespace veneer::detail {

std::unique_ptr<Plugin> make_event_plugin();

}

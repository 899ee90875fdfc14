// The application context: everything the shell is built with, made once at
// start-up from constants and handed to the framework.
#pragma once

#include <veneer/context.h>

namespace kavel::context {

// The embedded assets (the placeholder page), made by main and moved into the
// context thread.
struct EmbeddedAssets;
EmbeddedAssets embedded_assets();

// `framework` is what the framework is built with (configuration, package
// information, default window icon, access table, assets); the rest is the
// shell's own view of the same identity and manifests.
struct AppContext;
AppContext build_app_context(EmbeddedAssets assets);

}  // namespace kavel::context

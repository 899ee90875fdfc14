// Serving the embedded assets on veneer://localhost/.
#pragma once

namespace veneer::detail {

struct AppState;

// Registers the scheme on WebKit's default context; once per process.
void register_asset_scheme(AppState& app);

}  // namespace veneer::detail

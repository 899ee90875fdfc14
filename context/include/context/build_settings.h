// The settings of a build variant: the product points at the platform, the
// test-hosts build at the sample platform. Each program links exactly one
// variant's definitions (kavel::settings_product or kavel::settings_testhosts);
// nothing here is read at run time.
#pragma once

#include <string_view>

namespace kavel::settings {

std::string_view web_host();               // "app.kavel.io"; test-hosts "app.kavel.localhost"
std::string_view second_host();            // "api.kavel.io"; test-hosts "cdn.kavel.localhost"
std::string_view platform_domain();        // "kavel.io"; test-hosts "kavel.localhost"
std::string_view platform_base_url();      // "https://" + web host (+ ":8443" for test-hosts)
std::string_view builtin_panel_address();  // platform_base_url + "/app/ventaro-lisk?standalone=1&sv=1.0.0.13"
// Ed25519 public key (hex) that installers must be signed with; empty in a
// build without a key, which refuses every install.
std::string_view update_trust_key_hex();
// The test-hosts build gives WebKit mock capture devices; the product never.
bool mock_capture_devices();

}  // namespace kavel::settings

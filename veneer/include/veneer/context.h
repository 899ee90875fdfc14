// What an application is built with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <veneer/acl.h>
#include <veneer/assets.h>

namespace veneer {

// Raw RGBA pixels, 8 bits a channel, not premultiplied, rows from the top.
struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    // Give the desktop application object the identifier as its id, which
    // makes later processes hand over to the first one.
    bool use_application_id = false;
    AccessTable access;
    std::shared_ptr<AssetProvider> assets;
    std::optional<Icon> default_window_icon;
    // Publish window.__VENEER__ in every web view.
    bool global_api_script = true;
};

}  // namespace veneer

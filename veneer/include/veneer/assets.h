// Embedded assets, served to pages on veneer://localhost/.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace veneer {

class AssetProvider {
public:
    virtual ~AssetProvider() = default;
    // Called once when the application starts.
    virtual void setup() {}
    // The bytes of the asset at `path` ("/index.html"), or none.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;
};

// The scheme and host on which assets are served; pages there are local.
inline constexpr std::string_view kAssetScheme = "veneer";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::string_view kAssetOrigin = "veneer://localhost";

}  // namespace veneer

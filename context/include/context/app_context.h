// The application context: everything the shell is built with, made once at
// start-up from constants and handed to the framework.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <veneer/assets.h>
#include <veneer/context.h>

#include <context/identity.h>
#include <context/permission_manifest.h>
#include <context/shell_config.h>

namespace kavel::context {

// One embedded asset: its path and its stored (Brotli-compressed) bytes.
struct EmbeddedAsset {
    std::string_view path;
    std::span<const std::uint8_t> stored;
};

// The embedded assets (the placeholder page), made by main and moved into the
// context thread. The stored bytes live in static memory.
struct EmbeddedAssets final : veneer::AssetProvider {
    explicit EmbeddedAssets(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

    // The decompressed bytes of the asset at exactly `path` ("/index.html").
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
    // The (path, stored bytes) pairs.
    std::span<const EmbeddedAsset> entries() const { return assets_; }

private:
    std::span<const EmbeddedAsset> assets_;
};
EmbeddedAssets embedded_assets();

// `framework` is what the framework is built with (configuration, package
// information, default window icon, access table, assets); the rest is the
// shell's own view of the same identity and manifests.
struct AppContext {
    ShellConfig config;
    PackageInfo package;
    ManifestMap manifests;  // "__app-acl__" and the ten core manifests
    veneer::Context framework;
};
AppContext build_app_context(EmbeddedAssets assets);

}  // namespace kavel::context

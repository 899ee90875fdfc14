#include <context/identity.h>

#include <kavel/fatal.h>

namespace kavel::context {

PackageInfo package_info() {
    auto version = parse_semantic_version(kAppIdentity.version);
    if (!version) kavel::fatal("application context: " + version.error());
    return {
        .name = kAppIdentity.product_name,
        .version = std::move(version).value(),
        .authors = kAppIdentity.authors,
        .description = kAppIdentity.description,
        .package_name = kAppIdentity.package_name,
    };
}

}  // namespace kavel::context

// The capability `panel-access` and its resolution into the framework's
// access table: every granted command admits the shell's local pages and the
// platform's three https host patterns, from the windows "main",
// "kavel-battle-*" and "private-*".
#pragma once

#include <string>
#include <vector>

#include <veneer/acl.h>

#include <context/permission_manifest.h>

namespace kavel::context {

struct Capability {
    std::string identifier;
    bool local = false;
    std::vector<std::string> remote_patterns;  // origin-only address patterns
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;  // permission references
};

// Built from the build settings (host names).
Capability panel_access();

// The capability's grants, one per execution context, each pattern compiled
// afresh; fatal if a pattern does not compile.
std::vector<veneer::CommandGrant> capability_grants(const Capability& capability);

// Every command that the capability's permissions allow, with its grants;
// fatal if a permission reference names nothing in `manifests`.
veneer::AccessTable resolve_access_table(const Capability& capability, const ManifestMap& manifests);

}  // namespace kavel::context

// The framework's resource handles: images and menus made by pages, known
// by a numeric id until the page closes them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <kavel/result.h>

namespace veneer::detail {

using ResourceId = std::uint64_t;

struct Resource {
    virtual ~Resource() = default;
    ResourceId rid = 0;  // set when the table takes it
};

class ResourceTable {
public:
    // Takes `resource` under a new id, which it also records in the resource.
    ResourceId add(std::shared_ptr<Resource> resource);
    // False when no resource has that id.
    bool close(ResourceId rid);

    // The resource of that id when it is a T; the error names what was wanted.
    template <class T>
    kavel::Result<std::shared_ptr<T>> get(ResourceId rid, std::string_view what) const {
        auto found = find(rid);
        if (!found) return kavel::fail(not_found_text(rid));
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (!typed) return kavel::fail("resource " + std::to_string(rid) + " is not " + std::string(what));
        return typed;
    }

    static std::string not_found_text(ResourceId rid);

private:
    std::shared_ptr<Resource> find(ResourceId rid) const;

    mutable std::mutex mutex_;
    std::map<ResourceId, std::shared_ptr<Resource>> resources_;
    ResourceId next_ = 1;
};

}  // namespace veneer::detail

/*
 * Keeps shared resources under ids that count up from 1 and are not reused after a close. The
 * mutex guards the map and the counter. Closing drops only the table's reference, so a resource
 * already fetched lives on with its holder.
 */
#include "plugins/resource_table.h"

namespace veneer::detail {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    ResourceId rid = next_++;
    resource->rid = rid;
    resources_.emplace(rid, std::move(resource));
    return rid;
}

bool ResourceTable::close(ResourceId rid) {
    std::lock_guard lock(mutex_);
    return resources_.erase(rid) > 0;
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId rid) const {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    return it == resources_.end() ? nullptr : it->second;
}

std::string ResourceTable::not_found_text(ResourceId rid) {
    return "resource id " + std::to_string(rid) + " not found";
}

}  // namespace veneer::detail

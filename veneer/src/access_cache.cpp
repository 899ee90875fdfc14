/*
 * Remembers check_access results for one page by command name, and drops them all when the page's
 * address differs from the last one seen.
 */
#include "access_cache.h"

namespace veneer::detail {

AccessCache::Admission AccessCache::check(const AccessTable& table, std::string_view command, std::string_view label,
                                          PageAddress& page) {
    if (page.address() != address_) {
        answers_.clear();
        address_ = page.address();
    }
    // The key omits the label, so one cache must serve one window.
    if (auto found = answers_.find(command); found != answers_.end()) return found->second;
    Admission admission = check_access(table, command, label, label, page.origin());
    if (table.allowed.contains(command) || table.denied.contains(command)) answers_.emplace(command, admission);
    return admission;
}

}  // namespace veneer::detail

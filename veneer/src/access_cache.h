// The access check's answers for the page in one window. The access table
// and the window's labels never change while it runs, so an answer holds for
// as long as the page stays at one committed address; a new address starts
// afresh.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kavel/result.h>
#include <veneer/acl.h>
#include <veneer/page_address.h>

namespace veneer::detail {

class AccessCache {
public:
    using Admission = kavel::Result<std::vector<const CommandGrant*>, std::string>;

    // check_access for `command` from `page`; `label` names the window and its web view.
    Admission check(const AccessTable& table, std::string_view command, std::string_view label, PageAddress& page);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::string address_;  // the page address the answers are for
    // Only names that the table has an entry for, so a page cannot grow it
    // by calling names of its own making.
    std::unordered_map<std::string, Admission, Hash, std::equal_to<>> answers_;
};

}  // namespace veneer::detail

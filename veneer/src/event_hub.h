// Who listens to which event: pages (by web view label and handler id) and
// native listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <veneer/json.h>
#include <veneer/window.h>

namespace veneer::detail {

class EventHub {
public:
    using NativeListener = std::function<void(const Json&)>;

    struct PageTarget {
        std::string webview;
        std::vector<std::uint64_t> handlers;
    };

    void listen_page(const std::string& webview, const std::string& event, std::uint64_t handler);
    void unlisten_page(const std::string& webview, const std::string& event, std::uint64_t handler);
    // A web view loaded a new document or went away: its page listeners are gone.
    void forget_page(const std::string& webview);

    ListenerId listen_native(std::string event, NativeListener fn);
    void unlisten_native(ListenerId id);

    // The pages listening to `event`, only those of `webview_filter` when given.
    std::vector<PageTarget> page_targets(const std::string& event, const std::string* webview_filter) const;
    std::vector<NativeListener> native_targets(const std::string& event) const;

private:
    mutable std::mutex mutex_;
    // event -> web view label -> handler ids
    std::map<std::string, std::map<std::string, std::vector<std::uint64_t>>> pages_;
    struct Native {
        std::string event;
        NativeListener fn;
    };
    std::map<ListenerId, Native> native_;
    ListenerId next_id_ = 1;
};

}  // namespace veneer::detail

/*
 * Records page handlers and native listeners under one mutex and hands out copies of those that
 * match an event. Because of the copies, a caller can run listeners without the lock, and a
 * listener may itself listen or unlisten.
 */
#include "event_hub.h"

#include <algorithm>

namespace veneer::detail {

void EventHub::listen_page(const std::string& webview, const std::string& event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    auto& ids = pages_[event][webview];
    // A repeated registration is ignored, so a handler is listed once per event and web view.
    if (std::find(ids.begin(), ids.end(), handler) == ids.end()) ids.push_back(handler);
}

void EventHub::unlisten_page(const std::string& webview, const std::string& event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    auto by_event = pages_.find(event);
    if (by_event == pages_.end()) return;
    auto by_view = by_event->second.find(webview);
    if (by_view == by_event->second.end()) return;
    std::erase(by_view->second, handler);
    // Empty levels are removed from the inside out. by_view is invalid after this, but by_event
    // still holds.
    if (by_view->second.empty()) by_event->second.erase(by_view);
    if (by_event->second.empty()) pages_.erase(by_event);
}

void EventHub::forget_page(const std::string& webview) {
    std::lock_guard lock(mutex_);
    for (auto it = pages_.begin(); it != pages_.end();) {
        it->second.erase(webview);
        // erase returns the next position, since an erased iterator cannot be advanced.
        it = it->second.empty() ? pages_.erase(it) : std::next(it);
    }
}

ListenerId EventHub::listen_native(std::string event, NativeListener fn) {
    std::lock_guard lock(mutex_);
    ListenerId id = next_id_++;
    native_.emplace(id, Native{std::move(event), std::move(fn)});
    return id;
}

void EventHub::unlisten_native(ListenerId id) {
    std::lock_guard lock(mutex_);
    // A copy that native_targets returned earlier can still run after this.
    native_.erase(id);
}

std::vector<EventHub::PageTarget> EventHub::page_targets(const std::string& event,
                                                         const std::string* webview_filter) const {
    std::lock_guard lock(mutex_);
    std::vector<PageTarget> out;
    auto by_event = pages_.find(event);
    if (by_event == pages_.end()) return out;
    for (const auto& [webview, ids] : by_event->second)
        if (!webview_filter || *webview_filter == webview) out.push_back({webview, ids});
    return out;
}

std::vector<EventHub::NativeListener> EventHub::native_targets(const std::string& event) const {
    std::lock_guard lock(mutex_);
    std::vector<NativeListener> out;
    // Ids only grow and the map is sorted by them, so listeners come out in the order they
    // registered.
    for (const auto& [id, listener] : native_)
        if (listener.event == event) out.push_back(listener.fn);
    return out;
}

}  // namespace veneer::detail

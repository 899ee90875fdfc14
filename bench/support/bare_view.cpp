/*
 * Builds a web view around a content manager whose handler is registered and connected first, so
 * no page can post before there is something to answer it.
 */
#include "bare_view.h"

#include <string>

namespace bench {

WebKitWebView* web_view_with_reply_handler(const char* name, GCallback answer) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + name;
    g_signal_connect(manager, signal.c_str(), answer, nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    // The view keeps its own reference to the manager.
    g_object_unref(manager);
    return view;
}

}  // namespace bench

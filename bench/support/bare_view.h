// What the bare baseline programs share: a web view in the default web
// context whose page world has a script message handler with reply.
#pragma once

#include <webkit2/webkit2.h>

namespace bench {

// A new web view (floating reference, for a container to take) with the
// handler `name` in its page world; `answer` is connected to its
// "script-message-with-reply-received::name" signal.
WebKitWebView* web_view_with_reply_handler(const char* name, GCallback answer);

}  // namespace bench

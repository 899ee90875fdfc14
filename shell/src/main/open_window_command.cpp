#include "open_window_command.h"

#include <page_script/desktop_init_script.h>
#include <veneer/args.h>
#include <weburl/url.h>

#include "addresses.h"
#include "command_bodies.h"
#include "js_quote.h"

namespace kavel::shell {
namespace {

bool is_label_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string default_window_title(const std::optional<std::string>& title) {
    return title ? *title : std::string("کاول");
}

std::string sanitize_window_label(const std::optional<std::string>& label) {
    std::string kept;
    for (char c : label.value_or(std::string(kDefaultWindowLabel))) {
        if (kept.size() == kMaxWindowLabel) break;
        if (is_label_character(c)) kept.push_back(c);
    }
    return kept.empty() ? std::string(kDefaultWindowLabel) : kept;
}

std::string secondary_window_script(std::string_view panel_address, std::string_view page_script) {
    std::string script = "window.__KV_PANEL_URL=" + quote_js_string(panel_address) + ";\n";
    script.append(page_script);
    return script;
}

veneer::Task<void> kavel_open_window(veneer::Invoke call, veneer::AppHandle app) {
    auto url = veneer::args::required_text(call, "url");
    if (!url) co_return call.responder.reject(url.error());
    auto width = veneer::args::optional_number(call, "width");
    if (!width) co_return call.responder.reject(width.error());
    auto height = veneer::args::optional_number(call, "height");
    if (!height) co_return call.responder.reject(height.error());
    auto label_arg = veneer::args::optional_text(call, "label");
    if (!label_arg) co_return call.responder.reject(label_arg.error());
    auto title = veneer::args::optional_text(call, "title");
    if (!title) co_return call.responder.reject(title.error());

    const auto& panel = builtin_panel_url();
    if (!panel) co_return call.responder.reject("kavel_open_window: no panel address");
    auto address = weburl::parse(*url);
    if (!address) co_return call.responder.reject("kavel_open_window: bad address");
    if (!is_https_on_panel_host(*address)) co_return call.responder.reject("kavel_open_window: foreign host refused");

    std::string label = sanitize_window_label(*label_arg);
    if (auto existing = app.get_window(label)) {
        // The window keeps its page, size and title; it only comes forward.
        (void)existing->show();
        (void)existing->focus();
        co_return call.responder.resolve(nullptr);
    }

    veneer::WindowBuilder builder(label, veneer::ExternalPage{*address});
    builder.title(default_window_title(*title))
        .inner_size(bounded_size(*width, *height, kOpenWindowBounds))
        .focused(true)
        .initialization_script(
            secondary_window_script(panel->href(), kavel::page_script::desktop_init_script()), true);
    auto window = builder.build(app);
    if (!window) co_return call.responder.reject(window.error());
    (void)window->focus();
    call.responder.resolve(nullptr);
}

}  // namespace kavel::shell

/*
 * Opens a further panel window in this process, or brings forward the one that already has the
 * wanted label. `kavel_open_window` passes the call to `open_window`, which reads the arguments,
 * checks the address, cleans the label and looks that label up before it builds anything. A new
 * window gets a bounded size and one script, put together by `secondary_window_script`. The
 * `Answer` that comes back, value or refusal, goes to the page through the call's responder.
 */
#include "windows/open_window_command.h"

#include <page_script/desktop_init_script.h>
#include <veneer/args.h>

#include "core/addresses.h"
#include "core/command_bodies.h"
#include "core/js_quote.h"
#include "windows/panel_address_argument.h"

namespace kavel::shell {
namespace {

bool is_label_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The command's work; the task around it only takes it off the main thread.
veneer::Answer open_window(const veneer::Invoke& call, const veneer::AppHandle& app) {
    KAVEL_TRY(auto url, veneer::args::required_text(call, "url"));
    KAVEL_TRY(auto width, veneer::args::optional_number(call, "width"));
    KAVEL_TRY(auto height, veneer::args::optional_number(call, "height"));
    KAVEL_TRY(auto label_arg, veneer::args::optional_text(call, "label"));
    KAVEL_TRY(auto title, veneer::args::optional_text(call, "title"));

    KAVEL_TRY(auto address, panel_address_argument(url, {.no_panel_address = "kavel_open_window: no panel address",
                                                         .bad_address = "kavel_open_window: bad address",
                                                         .foreign_host = "kavel_open_window: foreign host refused"}));
    const weburl::Url& panel = *builtin_panel_url();  // there: the check above needs it

    std::string label = sanitize_window_label(label_arg);
    // The address has been checked by now but is not loaded here. Two calls without a label both
    // mean "kavel-game", so the second lands in this branch.
    if (auto existing = app.get_window(label)) {
        // The window keeps its page, size and title; it only comes forward.
        (void)existing->show();
        (void)existing->focus();
        return veneer::Json(nullptr);
    }

    veneer::WindowBuilder builder(label, veneer::ExternalPage{std::move(address)});
    builder.title(default_window_title(title))
        .inner_size(bounded_size(width, height, kOpenWindowBounds))
        .focused(true)
        .initialization_script(secondary_window_script(panel.href(), kavel::page_script::desktop_init_script()), true);
    KAVEL_TRY(veneer::Window window, builder.build(app));
    (void)window.focus();
    return veneer::Json(nullptr);
}

}  // namespace

std::string default_window_title(const std::optional<std::string>& title) {
    return title ? *title : std::string("کاول");
}

std::string sanitize_window_label(const std::optional<std::string>& label) {
    std::string kept;
    for (char c : label.value_or(std::string(kDefaultWindowLabel))) {
        // The limit counts kept characters, so dropped ones use up none of the 48.
        if (kept.size() == kMaxWindowLabel) break;
        // "my game!" becomes "mygame", so labels that differ in dropped characters alone name the
        // same window.
        if (is_label_character(c)) kept.push_back(c);
    }
    return kept.empty() ? std::string(kDefaultWindowLabel) : kept;
}

std::string secondary_window_script(std::string_view panel_address, std::string_view page_script) {
    // Quoted because the address becomes JavaScript source; the global is set before the page
    // script's text runs.
    std::string script = "window.__KV_PANEL_URL=" + quote_js_string(panel_address) + ";\n";
    script.append(page_script);
    return script;
}

veneer::Task<void> kavel_open_window(veneer::Invoke call, veneer::AppHandle app) {
    call.responder.answer(open_window(call, app));
    co_return;
}

}  // namespace kavel::shell

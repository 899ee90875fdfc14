#include "window_ctl_command.h"

#include <chrono>
#include <thread>

#include <veneer/args.h>

#include "command_bodies.h"

namespace kavel::shell {
namespace {

// Leaving full screen or maximised state is only asked of the window
// manager, which later restores the window's earlier size; a size set before
// that would be overwritten. Waits, briefly, until the window has left both.
void await_normal_state(const veneer::Window& window) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto fullscreen = window.is_fullscreen();
        auto maximized = window.is_maximized();
        if (!fullscreen || !maximized || (!*fullscreen && !*maximized)) return;
        std::this_thread::sleep_for(10ms);
    }
}

kavel::Status apply(const veneer::Window& window, WindowOp op, std::optional<double> width,
                    std::optional<double> height) {
    switch (op) {
        case WindowOp::Size: {
            // Leaving full screen or maximised state may fail on a window in
            // neither; only the size itself must take.
            (void)window.set_fullscreen(false);
            (void)window.unmaximize();
            await_normal_state(window);
            auto sized = window.set_inner_size(bounded_size(width, height, kWindowCtlBounds));
            if (!sized) return sized;
            (void)window.center();
            return {};
        }
        case WindowOp::Close:
            return window.close();
        case WindowOp::Front:
            (void)window.show();
            return window.focus();
        case WindowOp::Framed:
            return window.set_decorations(true);
        case WindowOp::Frameless:
            return window.set_decorations(false);
        case WindowOp::Maximize:
            return window.maximize();
        case WindowOp::Fullscreen:
            return window.set_fullscreen(true);
    }
    return {};
}

}  // namespace

std::optional<WindowOp> parse_window_op(std::string_view op) {
    if (op == "size") return WindowOp::Size;
    if (op == "close") return WindowOp::Close;
    if (op == "front") return WindowOp::Front;
    if (op == "framed") return WindowOp::Framed;
    if (op == "frameless") return WindowOp::Frameless;
    if (op == "maximize") return WindowOp::Maximize;
    if (op == "fullscreen") return WindowOp::Fullscreen;
    return std::nullopt;
}

veneer::Task<void> kavel_window_ctl(veneer::Invoke call, veneer::AppHandle) {
    auto op = veneer::args::required_text(call, "op");
    if (!op) co_return call.responder.reject(op.error());
    auto width = veneer::args::optional_number(call, "width");
    if (!width) co_return call.responder.reject(width.error());
    auto height = veneer::args::optional_number(call, "height");
    if (!height) co_return call.responder.reject(height.error());

    auto parsed = parse_window_op(*op);
    if (!parsed) co_return call.responder.reject("kavel_window_ctl: unknown op");
    auto done = apply(call.window, *parsed, *width, *height);
    if (!done) co_return call.responder.reject(done.error());
    call.responder.resolve(nullptr);
}

}  // namespace kavel::shell

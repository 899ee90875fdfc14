#include "windows/window_ctl_command.h"

#include <veneer/args.h>

#include "core/command_bodies.h"

namespace kavel::shell {
namespace {

void answer(const veneer::Responder& responder, const kavel::Status& done) {
    if (done)
        responder.resolve(nullptr);
    else
        responder.reject(done.error());
}

// "size" is answered when the framework has sized and centred the window,
// which may wait on the main loop for the window manager; no task thread
// waits with it.
void size_and_centre(const veneer::Window& window, veneer::LogicalSize size, const veneer::Responder& responder) {
    // Leaving full screen or maximised state may fail on a window in
    // neither; only the size itself must take.
    (void)window.set_fullscreen(false);
    (void)window.unmaximize();
    auto started = window.resize_centered(size, [responder](const kavel::Status& sized) { answer(responder, sized); });
    if (!started) answer(responder, started);
}

void apply(const veneer::Window& window, WindowOp op, veneer::LogicalSize size, const veneer::Responder& responder) {
    switch (op) {
        case WindowOp::Size: return size_and_centre(window, size, responder);
        case WindowOp::Close: return answer(responder, window.close());
        case WindowOp::Front: (void)window.show(); return answer(responder, window.focus());
        case WindowOp::Framed: return answer(responder, window.set_decorations(true));
        case WindowOp::Frameless: return answer(responder, window.set_decorations(false));
        case WindowOp::Maximize: return answer(responder, window.maximize());
        case WindowOp::Fullscreen: return answer(responder, window.set_fullscreen(true));
    }
}

struct WindowCtl {
    WindowOp op;
    veneer::LogicalSize size;
};

// The call's arguments, taken in order; the op is checked after all three.
kavel::Result<WindowCtl> window_ctl_arguments(const veneer::Invoke& call) {
    KAVEL_TRY(auto op, veneer::args::required_text(call, "op"));
    KAVEL_TRY(auto width, veneer::args::optional_number(call, "width"));
    KAVEL_TRY(auto height, veneer::args::optional_number(call, "height"));
    auto parsed = parse_window_op(op);
    if (!parsed) return kavel::fail("kavel_window_ctl: unknown op");
    return WindowCtl{*parsed, bounded_size(width, height, kWindowCtlBounds)};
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
    auto ctl = window_ctl_arguments(call);
    if (!ctl) co_return call.responder.reject(ctl.error());
    apply(call.window, ctl->op, ctl->size, call.responder);
}

}  // namespace kavel::shell

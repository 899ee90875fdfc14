/*
 * Carries out a page's request on the window that sent it. The command reads its arguments, maps
 * the op word to an enum value and passes both to apply, which answers through the call's
 * responder. Bad arguments and unknown words are rejected before the window is touched. Most ops
 * are answered as soon as the window call returns, while a resize is answered from its callback.
 */
#include "main/window_ctl_command.h"

#include <veneer/args.h>

#include "main/command_bodies.h"

namespace kavel::shell {
namespace {

// A status carries no value, so success resolves with null and failure rejects with the error.
void answer(const veneer::Responder& responder, const kavel::Status& done) {
    if (done)
        responder.resolve(nullptr);
    else
        responder.reject(done.error());
}

// "size" is answered when the framework has sized and centred the window,
// which may wait on the main loop for the window manager; no task thread
// waits with it.
void size_and_centre(const veneer::Window& window, veneer::Size size, const veneer::Responder& responder) {
    // Leaving full screen or maximised state may fail on a window in
    // neither; only the size itself must take.
    (void)window.set_fullscreen(false);
    (void)window.unmaximize();
    // The callback holds its own copy of the responder, because it may run after this function has
    // returned.
    auto started = window.resize_centered(size, [responder](kavel::Status sized) { answer(responder, sized); });
    // A resize that started is answered by the callback, so only a failed start is answered here.
    if (!started) answer(responder, started);
}

void apply(const veneer::Window& window, WindowOp op, veneer::Size size, const veneer::Responder& responder) {
    switch (op) {
        case WindowOp::Size:
            return size_and_centre(window, size, responder);
        case WindowOp::Close:
            return answer(responder, window.close());
        case WindowOp::Front:
            (void)window.show();
            // The outcome of showing the window is dropped; the page learns only whether the focus
            // call succeeded.
            return answer(responder, window.focus());
        case WindowOp::Framed:
            return answer(responder, window.set_decorations(true));
        case WindowOp::Frameless:
            return answer(responder, window.set_decorations(false));
        case WindowOp::Maximize:
            return answer(responder, window.maximize());
        case WindowOp::Fullscreen:
            return answer(responder, window.set_fullscreen(true));
    }
}

}  // namespace

// Matches whole words with case, so "Size" gives nullopt, which the command turns into a
// rejection.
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
    // Both numbers are read whatever the op is, so an error in reading the width rejects even a
    // "close".
    auto width = veneer::args::optional_number(call, "width");
    if (!width) co_return call.responder.reject(width.error());
    auto height = veneer::args::optional_number(call, "height");
    if (!height) co_return call.responder.reject(height.error());

    auto parsed = parse_window_op(*op);
    if (!parsed) co_return call.responder.reject("kavel_window_ctl: unknown op");
    apply(call.window, *parsed, bounded_size(*width, *height, kWindowCtlBounds), call.responder);
}

}  // namespace kavel::shell

// A command call from a page: its name, payload, caller and responder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <kavel/result.h>
#include <veneer/acl.h>
#include <veneer/json.h>
#include <veneer/window.h>

namespace veneer {

using Bytes = std::vector<std::uint8_t>;
// Named arguments as JSON, or raw bytes (an ArrayBuffer or typed array on the page).
using Payload = std::variant<Json, Bytes>;

// What a call is answered with: a JSON value, or an error text.
using Answer = kavel::Result<Json, std::string>;

// Answers one call exactly once, from any thread. Copies share the call: the
// first answer wins and later ones are dropped. When the last copy goes away
// unanswered, the call is rejected, so a page never waits forever.
class Responder {
public:
    using Sink = std::function<void(Answer)>;
    explicit Responder(Sink sink);
    Responder() = default;

    void resolve(Json value) const;
    void reject(std::string text) const;
    void answer(Answer answer) const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class AppHandle;

struct Invoke {
    std::string command;
    Payload payload;
    Window window;  // the calling window; its web view bears the same label
    Responder responder;
    std::vector<const CommandGrant*> grants;  // the grants that admitted the call
};

// The application's command handler, called on the main thread with the
// running application: true when it took the call (and will answer it),
// false to leave it untouched ("Command {} not found").
using InvokeHandler = std::function<bool(Invoke&, AppHandle&)>;

// "Command {} not found".
std::string not_found_text(std::string_view command);

}  // namespace veneer

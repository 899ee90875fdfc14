#include <veneer/ipc.h>

#include <atomic>

namespace veneer {

// The shared part of every copy of one responder. Dropping the last copy
// unanswered rejects the call, so a command that forgets to answer (or a task
// that dies) never leaves the page's promise pending.
struct Responder::State {
    explicit State(Sink s) : sink(std::move(s)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (!done.exchange(true) && sink) sink(kavel::fail("the command ended without an answer"));
    }
    void deliver(Answer answer) {
        if (!done.exchange(true) && sink) sink(std::move(answer));
    }
    Sink sink;
    std::atomic<bool> done{false};
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Responder::resolve(Json value) const { answer(Answer(std::move(value))); }

void Responder::reject(std::string text) const { answer(kavel::fail(std::move(text))); }

void Responder::answer(Answer answer) const {
    if (state_) state_->deliver(std::move(answer));
}

bool Responder::answered() const { return !state_ || state_->done.load(); }

std::string not_found_text(std::string_view command) { return "Command " + std::string(command) + " not found"; }

}  // namespace veneer

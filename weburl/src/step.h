// Step: the outcome of one internal parsing step, success or a static
// description of the failure. The parser turns a failure into a ParseError
// once, at the end, so inner steps never allocate for errors.
#pragma once

namespace weburl::detail {

class [[nodiscard]] Step {
public:
    static Step ok() { return Step(nullptr); }
    static Step fail(const char* why) { return Step(why); }

    bool failed() const { return why_ != nullptr; }
    const char* why() const { return why_; }

private:
    explicit Step(const char* why) : why_(why) {}
    const char* why_;
};

}  // namespace weburl::detail

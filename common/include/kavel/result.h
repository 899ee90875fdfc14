// Result<T, E>: a value or an error, returned instead of throwing across
// module boundaries. A small stand-in for C++23's std::expected, with the
// two macros at the end that pass an error up to the caller.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kavel {

// Wraps an error so that Result<T, E> can be built from it even when T and E
// are the same type (Result<std::string, std::string>).
template <class E>
struct Err {
    E value;
};
template <class E>
Err(E) -> Err<E>;

inline Err<std::string> fail(std::string text) { return {std::move(text)}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    template <class G, class = std::enable_if_t<std::is_constructible_v<E, G>>>
    Result(Err<G> error) : v_(std::in_place_index<1>, E(std::move(error.value))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

    T value_or(T other) const& { return ok() ? value() : std::move(other); }

private:
    std::variant<T, E> v_;
};

// Result without a value: success, or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class G, class = std::enable_if_t<std::is_constructible_v<E, G>>>
    Result(Err<G> error) : error_(E(std::move(error.value))), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_{};
    bool ok_ = true;
};

using Status = Result<void, std::string>;

}  // namespace kavel

// Passing an error up, as `?` does in languages that have it. A chain of
// steps where each may fail reads as the steps themselves:
//
//     KAVEL_TRY(auto rid, required_u64(call, "rid"));
//     KAVEL_TRY(auto node, resources.get<MenuNode>(rid, "a menu"));
//     KAVEL_RETURN_IF_ERROR(window.show());
//
// KAVEL_TRY(decl, expr) evaluates `expr` (a Result) once; on failure the
// enclosing function returns its error, else `decl` (a declaration, or a
// variable to assign) takes the value. The enclosing function returns a
// Result whose error type can be made from that error; the value types may
// differ. KAVEL_RETURN_IF_ERROR(expr) is the same for a result whose value is
// not wanted (a Status). KAVEL_TRY is several statements, so under an `if` it
// needs braces; neither works in a coroutine, which has no `return`.
#define KAVEL_TRY(decl, expr) KAVEL_TRY_WITH_(KAVEL_TRY_NAME_(kavel_try_, __LINE__), decl, expr)
#define KAVEL_RETURN_IF_ERROR(expr) KAVEL_RETURN_IF_ERROR_WITH_(KAVEL_TRY_NAME_(kavel_try_, __LINE__), expr)

// `tmp` names a variable and `decl` declares one, so neither can be put in
// parentheses.
// clang-format off
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KAVEL_TRY_WITH_(tmp, decl, expr) \
    auto tmp = (expr);                   \
    KAVEL_PASS_ERROR_(tmp);              \
    decl = std::move(tmp).value()
#define KAVEL_RETURN_IF_ERROR_WITH_(tmp, expr) \
    do {                                       \
        auto tmp = (expr);                     \
        KAVEL_PASS_ERROR_(tmp);                \
    } while (false)
#define KAVEL_PASS_ERROR_(tmp) \
    if (!tmp) return ::kavel::Err{std::move(tmp).error()}
// NOLINTEND(bugprone-macro-parentheses)
// clang-format on
#define KAVEL_TRY_NAME_(prefix, line) KAVEL_TRY_JOIN_(prefix, line)
#define KAVEL_TRY_JOIN_(prefix, line) prefix##line

// Result<T, E>: a value or an error, returned instead of throwing across
// module boundaries. A small stand-in for C++23's std::expected.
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

#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace Ferrowind {

/// Wraps an error value so that `Expected` can be built from it unambiguously.
template <typename E> struct Unexpected { E error; };

template <typename E> Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return {std::forward<E>(error)};
}

/// A value or the failure that prevented it. Operations that can fail return this instead of throwing.
template <typename T, typename E> class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename F>
    Expected(Unexpected<F> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    const T& value() const& {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    T&& value() && {
        assert(hasValue());
        return std::get<0>(std::move(m_state));
    }
    const E& error() const {
        assert(!hasValue());
        return std::get<1>(m_state);
    }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, E> m_state;
};

/// The result of an operation that produces nothing but can fail.
template <typename E> class Expected<void, E> {
public:
    Expected() = default;
    template <typename F> Expected(Unexpected<F> failure) : m_error(std::move(failure.error)) {}

    bool hasValue() const { return !m_error.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const E& error() const {
        assert(m_error.has_value());
        return *m_error;
    }

private:
    std::optional<E> m_error;
};

} // namespace Ferrowind

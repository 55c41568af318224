// Result<T>: a T or a ChainedError (std::expected is not in GCC 12).
#pragma once

#include <utility>
#include <variant>

#include "base/chained_error.h"

// Holds either a value or an error in a variant, told apart by index: 0 for the value, 1 for the
// error. Both constructors are implicit, so a function can return either directly. Test before
// access: asking for the alternative not held throws std::bad_variant_access. On an rvalue, the
// accessors let the content be moved out.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(ChainedError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    ChainedError& error() & { return std::get<1>(state_); }
    ChainedError&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, ChainedError> state_;
};

struct Ok {};

// Success carries no value here: returning Ok{} leaves the variant at its first alternative,
// std::monostate, which keeps the same index meaning.
template <>
class [[nodiscard]] Result<void> {
public:
    Result(Ok) {}
    Result(ChainedError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    ChainedError& error() & { return std::get<1>(state_); }
    ChainedError&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<std::monostate, ChainedError> state_;
};

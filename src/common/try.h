#pragma once
// One-line propagation of a failure: `auto value = CORVALA_TRY(step());` evaluates the std::expected,
// returns its error from the enclosing function when it holds one, and otherwise yields its value
// (nothing for std::expected<void, E>). The enclosing function returns std::expected<U, E>.

#include <expected>
#include <utility>

namespace corvala::common::detail {

template <typename T, typename E>
T take_value(std::expected<T, E>& result) {
  return std::move(*result);
}

template <typename E>
void take_value(std::expected<void, E>&) {}

}  // namespace corvala::common::detail

// A GNU statement expression (g++ and clang), as readable browser engines write their TRY.
#define CORVALA_TRY(expression)                                                               \
  ({                                                                                          \
    auto corvala_try_result_ = (expression);                                                  \
    if (!corvala_try_result_) return std::unexpected(std::move(corvala_try_result_.error())); \
    ::corvala::common::detail::take_value(corvala_try_result_);                               \
  })

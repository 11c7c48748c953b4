#pragma once
// What every harness shares: the input as text or bytes, splitting it into parts, and stopping the run
// when an invariant breaks (libFuzzer then keeps the input that broke it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

namespace corvala::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const unsigned char> bytes_of(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// The text before the first `separator` and the text after it (all of it and nothing when there is none).
inline std::pair<std::string_view, std::string_view> split_at(std::string_view text, char separator) {
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

// Stops the run: the invariant named by `what` does not hold for this input.
[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void require(bool holds, const char* what) {
  if (!holds) broken(what);
}

}  // namespace corvala::fuzz

#include "app/assets/lossy_utf8.h"

#include <cstdint>

namespace corvala::app {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `at`, or 0 with `consumed` set to the bytes of the maximal
// ill-formed prefix that one U+FFFD replaces.
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& consumed) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::uint8_t lead = byte(at);
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    std::uint8_t lo = i == 1 ? low : 0x80;
    std::uint8_t hi = i == 1 ? high : 0xBF;
    if (at + i >= bytes.size() || byte(at + i) < lo || byte(at + i) > hi) {
      consumed = i;
      return 0;
    }
  }
  return length;
}

}  // namespace

std::string to_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t consumed = 0;
    std::size_t length = sequence_length(bytes, at, consumed);
    if (length == 0) {
      text.append(replacement);
      at += consumed;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

}  // namespace corvala::app

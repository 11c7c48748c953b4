#include "common/json_surrogates.h"

#include <cstddef>

namespace corvala::common {
namespace {

constexpr std::string_view replacement_escape = "\\ufffd";
constexpr std::size_t escape_length = replacement_escape.size();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the `\uXXXX` escape at `at`, or none when no such escape stands there.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
  if (text.size() - at < escape_length || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (char c : text.substr(at + 2, 4)) {
    const int digit = hex_value(c);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return unit;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Where the next escape of half a pair starts, looking from `from`, where no escape is under way.
std::size_t next_lone_surrogate(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('\\', from); at != std::string_view::npos; at = text.find('\\', at)) {
    const std::optional<unsigned> unit = escaped_unit(text, at);
    if (!unit) {
      at += 2;  // another escape: the character after the reverse solidus is part of it
      continue;
    }
    if (is_high_surrogate(*unit)) {
      const std::optional<unsigned> next = escaped_unit(text, at + escape_length);
      if (!next || !is_low_surrogate(*next)) return at;
      at += 2 * escape_length;
      continue;
    }
    if (is_low_surrogate(*unit)) return at;
    at += escape_length;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> with_lone_surrogates_replaced(std::string_view text) {
  std::size_t lone = next_lone_surrogate(text, 0);
  if (lone == std::string_view::npos) return std::nullopt;
  std::string mended;
  mended.reserve(text.size());
  std::size_t copied = 0;
  for (; lone != std::string_view::npos; lone = next_lone_surrogate(text, copied)) {
    mended.append(text.substr(copied, lone - copied)).append(replacement_escape);
    copied = lone + escape_length;
  }
  return mended.append(text.substr(copied));
}

}  // namespace corvala::common

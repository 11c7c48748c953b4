/*
 * Converts UUIDs between text and 16 bytes. Accepted spellings are sorted by length first, then
 * reduced to 32 hex digits that one routine decodes. The strict check parses leniently, formats
 * the result again and compares, so the formatter alone defines the canonical form.
 */
#include "common/uuid.h"

#include "common/ascii_text.h"
#include "common/random.h"

#include <algorithm>

namespace corvala::common {

namespace {

std::optional<Uuid> parse_digits(std::string_view digits) {
  if (digits.size() != 32) return std::nullopt;
  Uuid uuid{};
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    const int high = hex_digit_value(digits[2 * i]);
    const int low = hex_digit_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit of a pair is the high half: "a7" gives 10 << 4 | 7 = 167.
    uuid[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return uuid;
}

std::optional<Uuid> parse_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    // Hyphens must stand at these four places and nowhere else, which leaves exactly 32 characters
    // for parse_digits to judge.
    if (hyphen_place != (text[i] == '-')) return std::nullopt;
    if (!hyphen_place) digits.push_back(text[i]);
  }
  return parse_digits(digits);
}

}  // namespace

std::optional<Uuid> parse_uuid(std::string_view text) {
  if (text.size() == 32) return parse_digits(text);
  if (text.size() == 36) return parse_hyphenated(text);
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') return parse_hyphenated(text.substr(1, 36));
  if (text.size() == 45 && starts_with_ignoring_ascii_case(text, "urn:uuid:")) return parse_hyphenated(text.substr(9));
  return std::nullopt;
}

std::string format_uuid(const Uuid& uuid) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[uuid[i] >> 4]);
    text.push_back(digits[uuid[i] & 0x0f]);
  }
  return text;
}

bool is_canonical_identifier(std::string_view text) {
  const auto uuid = parse_uuid(text);
  if (!uuid) return false;
  // The nil UUID has a canonical text too, so the comparison below would accept it.
  if (std::all_of(uuid->begin(), uuid->end(), [](std::uint8_t b) { return b == 0; })) return false;
  return format_uuid(*uuid) == text;
}

std::string new_identifier() {
  Uuid uuid{};
  random_bytes(uuid);
  // Only the marker bits are replaced, the rest stays random: in byte 8, 0xff becomes 0xbf.
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0f) | 0x40);
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3f) | 0x80);
  return format_uuid(uuid);
}

}  // namespace corvala::common

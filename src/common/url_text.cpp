/*
 * Cleans address text byte by byte and measures its scheme. scheme_length does no trimming, so "
 * https:" gives 0 unless url_input has been applied first.
 */
#include "common/url_text.h"

#include "common/ascii_text.h"

namespace corvala::common {

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as
// controls.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string without_tabs_and_newlines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

std::string url_input(std::string_view text) {
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  return without_tabs_and_newlines(text);
}

std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_ascii_letter(text[0])) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return i;
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

}  // namespace corvala::common

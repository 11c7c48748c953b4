#include "common/json_nesting.h"

namespace corvala::common {

bool json_nests_deeper_than(std::string_view text, std::size_t max_levels) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > max_levels) return true;
        break;
      case ']':
      case '}':
        // An unbalanced closing bracket is the parser's to refuse; it never lowers the count below zero.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace corvala::common

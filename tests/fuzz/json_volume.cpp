// The JSON volume check of the account data export. An accepted volume is one JSON text that the general
// parser reads too, without a byte-order mark and nested at most 127 deep.

#include <nlohmann/json.hpp>

#include "export/json_volume.h"
#include "fuzz_support.h"

using corvala::fuzz::require;

namespace {

// The deepest nesting of arrays and objects, strings skipped.
std::size_t nesting_of(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!corvala::exports::is_valid_json_volume({data, size})) return 0;
  const std::string_view text = corvala::fuzz::text_of(data, size);
  require(!text.starts_with("\xEF\xBB\xBF"), "a volume with a byte-order mark");
  require(nlohmann::json::accept(text), "a volume the general parser refuses");
  require(nesting_of(text) <= 127, "a volume nested deeper than 127");
  return 0;
}

#pragma once
// How deep a JSON text nests, read from the text itself, so that a hostile text is refused before
// any parser builds a tree for it.

#include <cstddef>
#include <string_view>

namespace corvala::common {

// True when arrays and objects in `text` nest deeper than `max_levels`, the outermost counting as
// the first level. Brackets inside strings do not count; the text need not be valid JSON. The scan
// stops at the first bracket too many, so a deeply nested text is refused after a few bytes.
bool json_nests_deeper_than(std::string_view text, std::size_t max_levels);

}  // namespace corvala::common

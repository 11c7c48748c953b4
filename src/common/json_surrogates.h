#pragma once
// Escapes of half a surrogate pair in a JSON text, as a text cut inside an escaped character leaves
// them: a high surrogate escape not followed by a low one, or a low one without a high one before it.
// The JSON reader refuses a whole text for one of them; written `\ufffd` instead, the broken
// character costs itself alone. The page's reader of service bodies mends them the same way.

#include <optional>
#include <string>
#include <string_view>

namespace corvala::common {

// The text with every escape of half a surrogate pair written `\ufffd` and everything else as it
// stands; none when it holds no such escape, as most texts do, so that those are never copied.
// Escapes are found as a JSON reader finds them (an escaped reverse solidus starts none), and only
// hexadecimal digits change, so a text that is not JSON stays not JSON.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view text);

}  // namespace corvala::common

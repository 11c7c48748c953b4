#pragma once
// The members of a reply body that say whether it ends the account or the session: the top-level
// object's "code" and "authenticated". They are read as the text streams past, building no tree, and
// only as deep as a reply may nest: a body nested deeper still says what it ends by what came before.

#include <optional>
#include <string>
#include <string_view>

namespace corvala::backend {

struct EndingMembers {
  std::optional<std::string> code;    // "code" when it is a string
  std::optional<bool> authenticated;  // "authenticated" when it is a boolean
};

// The members of a top-level object; a repeated key counts with its last value, as a JSON reader keeps
// it. None of a body that is not JSON (a NUL byte included) as far as it was read: to its end, or to the
// first array or object nested deeper than a reply may nest, where reading stops.
EndingMembers read_ending_members(std::string_view body);

// True exactly when "authenticated" is the boolean false.
bool reply_says_signed_out(const EndingMembers& members);

}  // namespace corvala::backend

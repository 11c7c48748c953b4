#pragma once
// The members of a reply body that say whether it ends the account or the session: the top-level
// object's "code" and "authenticated". They are read as the text streams past, building no tree, so a
// body of any depth is judged whole, as a JSON reader would judge it, in memory of one bit per level.

#include <optional>
#include <string>
#include <string_view>

namespace corvala::backend {

struct EndingMembers {
  std::optional<std::string> code;    // "code" when it is a string
  std::optional<bool> authenticated;  // "authenticated" when it is a boolean
};

// The members of a top-level object; a repeated key counts with its last value, as a JSON reader keeps
// it. None of a body that is not JSON anywhere in it (a NUL byte included), however deep it nests; an
// escape of half a surrogate pair is read as U+FFFD, so it leaves the body JSON.
EndingMembers read_ending_members(std::string_view body);

// True exactly when "authenticated" is the boolean false.
bool reply_says_signed_out(const EndingMembers& members);

}  // namespace corvala::backend

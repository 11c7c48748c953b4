#pragma once
// Small ASCII text rules shared by the HTTP code: case-insensitive names and trimmed field values.

#include <string>
#include <string_view>

namespace corvala::common {

// "A"-"Z" become "a"-"z"; every other byte stays.
char ascii_lower(char c);
std::string ascii_lowered(std::string_view text);

// Equal when they differ at most in the case of ASCII letters.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Without leading and trailing spaces and tabs.
std::string_view trim_spaces_and_tabs(std::string_view text);

}  // namespace corvala::common

#pragma once
// Small ASCII text rules shared by the parsers: character classes, hexadecimal digits,
// case-insensitive names and trimmed field values.

#include <string>
#include <string_view>

namespace corvala::common {

bool is_ascii_digit(char c);
// "A"-"Z" and "a"-"z".
bool is_ascii_letter(char c);
// The value of a hexadecimal digit in either case, or -1 for any other byte.
int hex_digit_value(char c);

// "A"-"Z" become "a"-"z"; every other byte stays.
char ascii_lower(char c);
std::string ascii_lowered(std::string_view text);

// Equal when they differ at most in the case of ASCII letters.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);

// Without leading and trailing spaces and tabs.
std::string_view trim_spaces_and_tabs(std::string_view text);

}  // namespace corvala::common

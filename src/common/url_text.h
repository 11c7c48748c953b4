#pragma once
// An address as URL parsers read it before parsing, and the scheme it starts with.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvala::common {

// A C0 control character or a space: what URL parsers trim from both ends of their input.
bool is_c0_or_space(char c);

// The text without any tab or line break: URL parsers drop them wherever they stand.
std::string without_tabs_and_newlines(std::string_view text);

// The text as a URL parser takes it: leading and trailing C0 controls and spaces trimmed, then every
// tab and line break dropped.
std::string url_input(std::string_view text);

// Length of a leading scheme (a letter, then letters, digits, "+", "-" or ".") that a ":" follows,
// without the colon; 0 when the text does not start with one.
std::size_t scheme_length(std::string_view text);

}  // namespace corvala::common

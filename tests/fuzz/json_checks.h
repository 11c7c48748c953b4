#pragma once
// What the harnesses of JSON readers check against: the nesting bound those readers promise, and what
// a JSON text is.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvala::fuzz {

// True when the value holds arrays or objects more than `levels` deep (an array of scalars is one
// level). Descends at most `levels` + 1 levels, so a tree far deeper does not exhaust the stack.
inline bool nested_deeper_than(const nlohmann::json& value, std::size_t levels) {
  if (!value.is_structured()) return false;
  if (levels == 0) return true;
  for (const auto& element : value) {
    if (nested_deeper_than(element, levels - 1)) return true;
  }
  return false;
}

// The text parsed as JSON, or a discarded value when it is not a JSON text. The general parser alone
// takes a NUL byte for the end of the text; a JSON text holds none.
inline nlohmann::json parse_json_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace corvala::fuzz

#pragma once
// The check of one volume of the account data export before it is offered for saving.

#include <cstdint>
#include <span>

namespace corvala::exports {

// Exactly one JSON value in UTF-8, with only space, tab, line feed and carriage return around it,
// no byte-order mark, and at most 127 arrays or objects nested inside one another.
bool is_valid_json_volume(std::span<const std::uint8_t> content);

}  // namespace corvala::exports

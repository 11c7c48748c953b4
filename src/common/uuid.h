#pragma once
// Identifiers: UUIDs in their canonical hyphenated lower-case text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::common {

using Uuid = std::array<std::uint8_t, 16>;

// Lenient parser: the hyphenated form, 32 digits without hyphens, the braced form and the "urn:uuid:" form,
// with digits in either case.
std::optional<Uuid> parse_uuid(std::string_view text);

// Canonical text: 36 characters, lower-case digits in groups of 8-4-4-4-12.
std::string format_uuid(const Uuid& uuid);

// True exactly for the canonical text of a non-nil UUID (any version and variant).
bool is_canonical_identifier(std::string_view text);

// A random UUID of version 4 with the RFC 9562 variant, in canonical text.
std::string new_identifier();

}  // namespace corvala::common

#pragma once
// Semantic versions (major.minor.patch[-pre-release][+build]) and their order.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvala::common {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"
};

// Strict form: no leading "v", no leading zeros in numbers, no empty identifiers, numbers within 64 bits.
std::optional<SemanticVersion> parse_semver(std::string_view text);

std::string semver_to_text(const SemanticVersion& version);

// Major, minor and patch numerically; then pre-release by precedence (a pre-release orders before the
// release itself); then build metadata as a last tie-breaker: no build part orders before any build
// part, and two build parts compare identifier by identifier like pre-release identifiers. The build
// part takes part so that a rebuilt release of the same version ("1.2.4+2") can still be offered,
// while no version ever ties with a different text.
std::strong_ordering compare_semver(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace corvala::common

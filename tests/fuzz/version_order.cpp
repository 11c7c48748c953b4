// Version reading and comparison. Input: two version texts separated by a line feed. A version that reads
// is written back as the same text; the order is antisymmetric, and two versions tie only when their
// texts are the same.

#include "common/semver.h"
#include "fuzz_support.h"

using namespace corvala::common;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, second] = corvala::fuzz::split_at(corvala::fuzz::text_of(data, size), '\n');
  const auto a = parse_semver(first);
  const auto b = parse_semver(second);
  if (a) require(semver_to_text(*a) == first, "a version written back as another text");
  if (b) require(semver_to_text(*b) == second, "a version written back as another text");
  if (!a || !b) return 0;

  const auto ab = compare_semver(*a, *b);
  const auto ba = compare_semver(*b, *a);
  require(ab == 0 ? ba == 0 : (ab < 0) == (ba > 0), "the order is not antisymmetric");
  require((ab == 0) == (first == second), "different versions tie, or a version differs from itself");
  require(compare_semver(*a, *a) == 0, "a version differs from itself");
  return 0;
}

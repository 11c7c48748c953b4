/*
 * Parses semantic versions, writes them back as text and orders them. parse_semver cuts the text
 * from its end: the build part first, then the pre-release, then the three numbers, giving nothing
 * as soon as a piece breaks a rule. Identifiers are kept as text, so semver_to_text returns an
 * accepted text unchanged, and compare_semver finds out while comparing which identifiers are
 * numeric.
 */
#include "common/semver.h"

#include "common/ascii_text.h"

#include <algorithm>
#include <charconv>

namespace corvala::common {
namespace {

// The empty text needs its own test, since all_of is true for it.
bool is_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_ascii_digit); }

bool is_identifier(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return is_ascii_digit(c) || is_ascii_letter(c) || c == '-'; });
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  // "0" passes, while "01" and the empty text are refused.
  if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars reports an error when the digits exceed 64 bits, so 18446744073709551616 is refused
  // instead of wrapping.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  // Two separators in a row, or one at either end, give an empty part, and an empty text gives one
  // empty part. The callers rely on this to refuse "1..2" or a trailing "-".
  for (std::size_t start = 0;;) {
    auto at = s.find(separator, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Numeric identifiers compare numerically and order before alphanumeric ones, which compare in ASCII
// order; a shorter list orders first when it is a prefix of the longer one.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool a_numeric = is_digits(a[i]);
    bool b_numeric = is_digits(b[i]);
    if (a_numeric && b_numeric) {
      // Build identifiers may carry leading zeros: compare by length after stripping them, then by text.
      auto strip = [](std::string_view s) { return s.substr(std::min(s.find_first_not_of('0'), s.size())); };
      // Comparing lengths first avoids converting to a number, so identifiers of any length work:
      // "007" and "10" become "7" and "10", and the shorter one is less. A text of zeros only
      // becomes empty and orders below every other number.
      auto x = strip(a[i]);
      auto y = strip(b[i]);
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      if (auto c = x.compare(y) <=> 0; c != 0) return c;
      // Equal numbers spelled differently must not tie: "07" orders before "7" as text.
      if (auto c = a[i].compare(b[i]) <=> 0; c != 0) return c;
    } else if (a_numeric != b_numeric) {
      return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a[i].compare(b[i]) <=> 0; c != 0) {
      return c;
    }
  }
  return a.size() <=> b.size();
}

// Pre-release identifiers refuse a numeric identifier with a leading zero; build identifiers allow it.
enum class LeadingZeros { allowed, refused };

std::optional<std::vector<std::string>> parse_identifiers(std::string_view s, LeadingZeros leading_zeros) {
  std::vector<std::string> identifiers;
  for (auto part : split(s, '.')) {
    if (!is_identifier(part)) return std::nullopt;
    if (leading_zeros == LeadingZeros::refused && is_digits(part) && part.size() > 1 && part.front() == '0')
      return std::nullopt;
    identifiers.emplace_back(part);
  }
  return identifiers;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

}  // namespace

std::optional<SemanticVersion> parse_semver(std::string_view text) {
  SemanticVersion version;
  // The build part is cut off first because it may itself contain "-": in "1.0.0+a-b" the dash
  // belongs to the build. A second "+" stays inside the build and is refused there as no
  // identifier character.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), LeadingZeros::allowed);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Only the first dash separates, so "1.0.0-a-b" has the one pre-release identifier "a-b".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = parse_identifiers(text.substr(dash + 1), LeadingZeros::refused);
    if (!pre) return std::nullopt;
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = parse_number(core[0]);
  auto minor = parse_number(core[1]);
  auto patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string semver_to_text(const SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' + std::to_string(version.patch);
  if (!version.pre_release.empty()) text += '-' + join(version.pre_release);
  if (!version.build.empty()) text += '+' + join(version.build);
  return text;
}

std::strong_ordering compare_semver(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // Handled apart because compare_identifiers puts an empty list first, which would order "1.0.0"
  // before "1.0.0-rc" instead of after it.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_identifiers(a.pre_release, b.pre_release); c != 0) return c;
  return compare_identifiers(a.build, b.build);
}

}  // namespace corvala::common

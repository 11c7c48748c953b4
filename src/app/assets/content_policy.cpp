/*
 * Builds the policy header and the page that belong together for one answer. The configured text
 * is split into directives, each nonce marker in the page is replaced by a fresh random number,
 * and those numbers and the matching hashes are added to the script and style directives. The
 * result is then written back as one line. Page and header come from the same pass, because a
 * nonce in one that is absent from the other would make the browser block that element.
 */
#include "app/assets/content_policy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "common/random.h"

namespace corvala::app {
namespace {

// One directive in parsed form, as in "img-src 'self' data:", which gives the name img-src and two
// sources. The sources may be empty, since some directives have no list.
struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::string_view trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but white space has no first character to keep, and the subtraction below
  // needs both positions to be real.
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    // Several spaces in a row yield no empty words, so the parts of a directive can be counted on
    // to hold text.
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A name that comes twice keeps its first place and its later list.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::vector<std::string> parts = words(trim(policy.substr(start, end - start)));
    // Must come before the continue below, or an empty part, such as the one after a closing
    // semicolon, would be read forever.
    start = end + 1;
    if (parts.empty()) continue;
    Directive directive{parts.front(), std::vector<std::string>(parts.begin() + 1, parts.end())};
    // Comparison is by exact name. For "img-src a; font-src b; img-src c" the result is img-src c,
    // then font-src b.
    auto same = std::ranges::find(directives, directive.name, &Directive::name);
    if (same == directives.end()) {
      directives.push_back(std::move(directive));
    } else {
      same->sources = std::move(directive.sources);
    }
  }
  return directives;
}

std::string fresh_nonce() {
  std::array<std::uint8_t, 8> bytes;
  common::random_bytes(bytes);
  std::uint64_t number;
  // Copies the eight bytes into the number without relying on the array's alignment. Written in
  // decimal, it takes at most 20 digits, which need no escaping in an attribute or a header.
  std::memcpy(&number, bytes.data(), sizeof number);
  return std::to_string(number);
}

// Changes the page in place and returns the nonces in page order. Each marker gets a number of its
// own, so three markers give three nonces, all of which must reach the policy.
std::vector<std::string> replace_markers(std::string& page, std::string_view marker) {
  std::vector<std::string> nonces;
  std::size_t at = 0;
  while ((at = page.find(marker, at)) != std::string::npos) {
    nonces.push_back(fresh_nonce());
    page.replace(at, marker.size(), nonces.back());
    // Continues after the inserted number, so the search moves forward and never looks inside a
    // nonce.
    at += nonces.back().size();
  }
  return nonces;
}

void extend_directive(std::vector<Directive>& directives, const std::string& name,
                      const std::vector<std::string>& nonces, const std::vector<std::string_view>& hashes) {
  // With nothing to add, no directive is created. That matters because a new script-src or
  // style-src would take over from default-src for that kind of content.
  if (nonces.empty() && hashes.empty()) return;
  auto directive = std::ranges::find(directives, name, &Directive::name);
  if (directive == directives.end()) {
    directives.push_back({name, {}});
    // Adding to the vector may move its elements, so the position is taken again instead of using
    // the old iterator.
    directive = std::prev(directives.end());
  }
  std::vector<std::string>& sources = directive->sources;
  // A directive created here no longer inherits from default-src, so without this source the
  // application's own files would be blocked. The search avoids listing it twice.
  if (std::ranges::find(sources, "'self'") == sources.end()) sources.emplace_back("'self'");
  for (const std::string& nonce : nonces) sources.push_back("'nonce-" + nonce + "'");
  for (std::string_view hash : hashes) sources.emplace_back(hash);
}

// The views returned point to the same text as the given sources and are valid as long as that
// text is.
std::vector<std::string_view> hashes_of_kind(std::span<const HashSource> sources, HashSourceKind kind) {
  std::vector<std::string_view> out;
  for (const HashSource& source : sources) {
    if (source.kind == kind) out.push_back(source.text);
  }
  return out;
}

std::string write_policy(const std::vector<Directive>& directives) {
  std::string text;
  for (const Directive& directive : directives) {
    // The separator goes before each directive but the first, so the line has no trailing
    // semicolon. A directive without sources is written as its bare name.
    if (!text.empty()) text.append("; ");
    text.append(directive.name);
    for (const std::string& source : directive.sources) {
      text.push_back(' ');
      text.append(source);
    }
  }
  return text;
}

}  // namespace

ComposedPolicy compose_policy(std::string_view configured_policy, std::span<const HashSource> hash_sources,
                              std::string page) {
  std::vector<Directive> directives = parse_policy(configured_policy);
  // Scripts come before styles, so when neither directive is configured, script-src is appended
  // first. Both replacements must be finished before the page is moved into the result.
  std::vector<std::string> script_nonces = replace_markers(page, script_nonce_marker);
  extend_directive(directives, "script-src", script_nonces, hashes_of_kind(hash_sources, HashSourceKind::script));
  std::vector<std::string> style_nonces = replace_markers(page, style_nonce_marker);
  extend_directive(directives, "style-src", style_nonces, hashes_of_kind(hash_sources, HashSourceKind::style));
  return {write_policy(directives), std::move(page)};
}

}  // namespace corvala::app

/*
 * Turns the manifest's JSON text into the Release for this build, or fails at the first member
 * that does not fit. The target object is chosen first and supplies the address and signature,
 * while version and notes are read from the top level in either layout.
 */
#include "update/update_manifest.h"

#include "common/try.h"
#include "common/url_parser.h"

#include <nlohmann/json.hpp>

namespace corvala::update {
namespace {

using nlohmann::json;

bool is_https_url(const std::string& text) {
  const auto url = common::ParsedUrl::parse(text);
  // The scheme is taken from the parsed address, so text that does not parse is refused as well.
  return url && url->part(CURLUPART_SCHEME) == "https";
}

// An optional member: absent and null are none; any type other than text is malformed.
std::expected<std::optional<std::string>, std::string> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::unexpected(std::string(key) + " is not text");
  return it->get<std::string>();
}

// The answer points into `manifest`, which must outlive it. A null "platforms" counts as absent.
std::expected<const json*, std::string> target_of(const json& manifest) {
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || platforms->is_null()) return &manifest;
  if (!platforms->is_object()) return std::unexpected("platforms is not an object");
  // The first key present decides, even when its entry is malformed: a non-object under
  // "linux-x86_64-installer" fails without a look at "linux-x86_64".
  for (auto key : platform_keys) {
    auto entry = platforms->find(std::string(key));
    if (entry == platforms->end()) continue;
    if (!entry->is_object()) return std::unexpected("platform entry is not an object");
    return &*entry;
  }
  return std::unexpected("no entry for this platform");
}

}  // namespace

std::expected<Release, std::string> parse_update_manifest(std::string_view body) {
  // With exceptions switched off, bad JSON comes back as a discarded value, tested next.
  json manifest = json::parse(body, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return std::unexpected("manifest is not a JSON object");

  auto target = CORVALA_TRY(target_of(manifest));
  auto url = optional_text(*target, "url");
  auto signature = optional_text(*target, "signature");
  // The outer test catches a value that is not text, the inner one an absent or null member.
  if (!url || !*url || !is_https_url(**url)) return std::unexpected("package address missing or not https");
  // An empty text is no minisign file either; it would only fail later, at the download's check.
  if (!signature || !*signature || (*signature)->empty()) return std::unexpected("signature missing");

  auto version_text = optional_text(manifest, "version");
  if (!version_text || !*version_text) return std::unexpected("version missing");
  auto version = common::parse_semver(**version_text);
  if (!version) return std::unexpected("version is not a semantic version");
  auto notes = CORVALA_TRY(optional_text(manifest, "notes"));
  // Called for its type check alone: a number here fails the manifest, an absent member passes,
  // and the value is dropped.
  CORVALA_TRY(optional_text(manifest, "pub_date"));

  return Release{**version_text, *version, notes, **url, **signature};
}

}  // namespace corvala::update

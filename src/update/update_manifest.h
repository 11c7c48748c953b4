#pragma once
// The update manifest the update server publishes, and the release it describes for this build.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "common/semver.h"

namespace corvala::update {

// The manifest's target keys for this build, in the order they are looked up.
inline constexpr std::array<std::string_view, 2> platform_keys = {"linux-x86_64-installer", "linux-x86_64"};

struct Release {
  std::string version_text;  // as the manifest writes it
  common::SemanticVersion version;
  std::optional<std::string> notes;
  std::string url;        // https address of the package
  std::string signature;  // Base64 of the minisign signature file
};

// {"version", "notes"?, "pub_date"?, "platforms"? {key: {"url", "signature"}}, "url"?, "signature"?}.
// With "platforms" the entry is looked up by `platform_keys` (a missing entry is a failure); without
// it the top-level "url" and "signature" serve. The failure text is for tests, not for users.
std::expected<Release, std::string> parse_update_manifest(std::string_view body);

}  // namespace corvala::update

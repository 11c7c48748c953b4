#pragma once
// The content security policy of one HTML answer: the configured policy extended by nonce and hash
// sources.

#include <span>
#include <string>
#include <string_view>

#include "app/assets/asset_table.h"

namespace corvala::app {

// Markers a page may hold where a fresh nonce belongs; each occurrence gets its own nonce.
inline constexpr std::string_view script_nonce_marker = "__CORVALA_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_marker = "__CORVALA_STYLE_NONCE__";

struct ComposedPolicy {
  std::string policy;
  std::string page;  // the page text with its nonce markers replaced
};

// `hash_sources` are the page's hash sources, global ones first.
ComposedPolicy compose_policy(std::string_view configured_policy, std::span<const HashSource> hash_sources,
                              std::string page);

}  // namespace corvala::app

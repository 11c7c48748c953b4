#pragma once
// How the window's web view gets the interface's files from the application origin.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/assets/asset_table.h"

namespace corvala::app {

// The origin every page of the interface is served from.
inline constexpr std::string_view application_origin = "corvala://localhost";

// True when the address is the application origin or lies under it.
bool belongs_to_application_origin(std::string_view url);

struct ResolvedAsset {
  std::string body;
  std::string content_type;
  std::optional<std::string> policy;  // HTML answers only
};

// `configured_policy` is the configuration's policy text; empty when there is none.
std::expected<ResolvedAsset, std::string> resolve_asset(const AssetTable& table, std::string_view configured_policy,
                                                        std::string_view path);

struct AssetAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::string body;
};

AssetAnswer answer_asset_request(const AssetTable& table, std::string_view configured_policy, std::string_view url);

}  // namespace corvala::app

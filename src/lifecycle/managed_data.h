#pragma once
// The clean-up of what this machine keeps of a user outside the lifecycle record: the session
// credentials, the web view's browsing data, the export cache and the leftovers of a device-record
// recovery in the install data directory.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lifecycle/browsing_data.h"
#include "secure_store/credential_slot.h"

namespace corvala::lifecycle {

inline constexpr const char* kept_scopes_invalid_text = "安全清理范围无效";
inline constexpr const char* leftovers_unlistable_text = "无法检查受管缓存";
inline constexpr const char* leftover_unreadable_text = "受管缓存无法检查";
inline constexpr const char* leftover_misplaced_text = "受管缓存位置异常";
inline constexpr const char* leftover_not_removed_text = "受管缓存清理未完成";

struct ManagedData {
  // The session credentials that stay: the lifecycle scope, then the device scope.
  std::vector<std::string> kept_scopes;
  secure_store::SharedStore credential_store;
  BrowsingDataAccess browsing_data;
  // The export cache's own clean-up; its failure texts are passed on unchanged.
  std::function<std::expected<void, std::string>()> clean_export_cache;
  std::filesystem::path install_dir;
};

// In this order, the first failure ending it: the kept scopes checked, the other session credentials
// purged, the browsing data cleared, the export cache cleaned, the recovery leftovers removed.
std::expected<void, std::string> clear_managed_data(const ManagedData& data);

// Removes "device-id.before-recovery-*" and "device-id.recovery-*.tmp" files from the directory; a
// directory that does not exist is clean. Leftovers removed before a failure stay removed.
std::expected<void, std::string> remove_recovery_leftovers(const std::filesystem::path& install_dir);

}  // namespace corvala::lifecycle

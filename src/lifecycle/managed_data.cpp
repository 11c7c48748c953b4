/*
 * Clears what the machine keeps of a user outside the lifecycle record, as a chain of steps in
 * which the first failure returns at once. Nothing is rolled back, so earlier steps keep their
 * effect. The recovery leftovers come last, matched by file name directly inside the install
 * directory.
 */
#include "lifecycle/managed_data.h"

#include <string_view>
#include <system_error>

#include "secure_store/session_purge.h"

namespace corvala::lifecycle {
namespace {

namespace fs = std::filesystem;

std::expected<void, std::string> failure(const char* text) { return std::unexpected(std::string(text)); }

// An empty list passes; three scopes fail even if each one is well formed.
bool kept_scopes_valid(const std::vector<std::string>& scopes) {
  if (scopes.size() > 2) return false;
  for (const std::string& scope : scopes) {
    if (!secure_store::is_scope_text(scope)) return false;
  }
  return true;
}

// "device-id.recovery-7.tmp" matches, "device-id.recovery-7" does not; the "before-recovery-" form
// matches with any ending.
bool is_recovery_leftover(std::string_view name) {
  return name.starts_with("device-id.before-recovery-") ||
         (name.starts_with("device-id.recovery-") && name.ends_with(".tmp"));
}

}  // namespace

std::expected<void, std::string> remove_recovery_leftovers(const fs::path& install_dir) {
  std::error_code error;
  if (!fs::is_directory(fs::status(install_dir, error))) return {};

  fs::directory_iterator entries(install_dir, error);
  if (error) return failure(leftovers_unlistable_text);
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& path = entries->path();
    if (!is_recovery_leftover(path.filename().native())) continue;

    // The entry's own attributes: a link is never followed out of the directory.
    const fs::file_status own = fs::symlink_status(path, error);
    if (error) return failure(leftover_unreadable_text);
    // Neither is deleted: a matching name on a directory or link stops the clean-up.
    if (fs::is_directory(own) || fs::is_symlink(own)) return failure(leftover_misplaced_text);
    // A file that is already gone sets no error and counts as removed.
    if (fs::remove(path, error); error) return failure(leftover_not_removed_text);
  }
  // An entry that could not be read ends the listing with the error set.
  if (error) return failure(leftovers_unlistable_text);
  return {};
}

std::expected<void, std::string> clear_managed_data(const ManagedData& data) {
  // Checked before anything is deleted, so an invalid list leaves every credential in place.
  if (!kept_scopes_valid(data.kept_scopes)) return failure(kept_scopes_invalid_text);
  if (auto purged = secure_store::purge_session_credentials(data.credential_store, data.kept_scopes); !purged) {
    return purged;
  }
  if (auto cleared = clear_browsing_data(data.browsing_data); !cleared) return cleared;
  if (auto cleaned = data.clean_export_cache(); !cleaned) return cleaned;
  return remove_recovery_leftovers(data.install_dir);
}

}  // namespace corvala::lifecycle

/*
 * Carries an update from a fresh server check to a started installer. The process-wide permit
 * comes first; each stage then records its phase and hands its result to the next, with the
 * package held in memory until its signature is verified. Any failure returns early, and the
 * permit's destructor frees the lock.
 */
#include "update/update_install.h"

#include <atomic>
#include <system_error>

#include "update/installer_package.h"
#include "update/minisign.h"
#include "update/update_progress.h"
#include "update/update_texts.h"

namespace corvala::update {
namespace {

// One permit for the whole process, taken without waiting.
std::atomic_flag update_lock = ATOMIC_FLAG_INIT;

// test_and_set answers the former value, so false means this permit took the lock. Only the holder
// clears it; otherwise a refused second call would free the lock of the running one.
class UpdatePermit {
 public:
  UpdatePermit() : held_(!update_lock.test_and_set()) {}
  ~UpdatePermit() {
    if (held_) update_lock.clear();
  }
  UpdatePermit(const UpdatePermit&) = delete;
  UpdatePermit& operator=(const UpdatePermit&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

}  // namespace

std::expected<void, std::string> native_install_update(const UpdaterSettings& settings,
                                                       const InstallEnvironment& environment) {
  UpdatePermit permit;
  if (!permit.held()) return fail(texts::installation_running);
  // Set only once the permit is held, so a refused call leaves the running installation's progress
  // alone.
  set_update_progress("checking", 0, 0);

  auto updater = make_updater(settings, environment.current_version);
  if (!updater) return fail(texts::updater_unavailable);
  auto release = check_for_release(*updater);
  if (!release) return fail(texts::server_unreachable);
  if (!*release) return fail(texts::already_latest);

  set_update_progress("downloading", 0, 0);
  auto package = download_package(*updater, **release, [](std::optional<std::uint64_t> announced, std::size_t chunk) {
    // The total goes first because add_update_progress caps the count at it.
    if (announced) set_update_total(*announced);
    add_update_progress(chunk);
  });
  if (!package) return fail(texts::package_failed);
  set_update_progress("installing", 0, 0);

  // Nothing touches the disk before the package is proven to come from the release key.
  if (!verify_minisign(settings.public_key, (*release)->signature, *package)) return fail(texts::package_failed);
  auto installer = write_installer(*package, environment.temp_folder);
  if (!installer) return fail(texts::package_failed);
  if (!environment.launch_installer(installer->program, installer_arguments(environment.current_arguments))) {
    std::error_code ignored;
    // write_installer cleans up only after its own failures. Once the launch succeeds the folder
    // stays, since the installer runs from it.
    std::filesystem::remove_all(installer->folder, ignored);
    return fail(texts::package_failed);
  }
  environment.end_process();
  return {};
}

}  // namespace corvala::update

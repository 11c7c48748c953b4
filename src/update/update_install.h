#pragma once
// native_install_update: check again, download, verify, start the installer, end the process.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "update/installer_launcher.h"
#include "update/updater.h"

namespace corvala::update {

struct InstallEnvironment {
  std::string current_version;
  std::vector<std::string> current_arguments;  // this run's arguments, without the program path
  std::filesystem::path temp_folder;           // where the installer's private folder is made
  InstallerLauncher launch_installer = launch_detached;
  std::function<void()> end_process;  // ends the process with exit code 0; does not return
};

// The command's body, after the window guard. Runs at most once at a time per process: a second call
// meanwhile fails at once with "更新正在进行，请稍候". Writes the process-wide progress record.
// On success the installer has been started and `end_process` called, so the answer is never seen
// and the update lock is never given back; every failure answers the user's text with the lock free
// again.
std::expected<void, std::string> native_install_update(const UpdaterSettings& settings,
                                                       const InstallEnvironment& environment);

}  // namespace corvala::update

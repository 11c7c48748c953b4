#pragma once
// Starting this program again, for the restart that the interface asks for after a repair.

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "update/installer_launcher.h"

namespace corvala::app {

// The running program's own executable.
inline constexpr const char* own_executable = "/proc/self/exe";

inline constexpr const char* restart_failed_text = "无法重新启动应用，请关闭后手动重新打开";

// Starts the own executable with `arguments` (this run's arguments after the program path), then asks
// the host to end this process with code 0. When the new process cannot be started this one keeps
// running and the failure is returned.
std::expected<void, std::string> restart_application(const std::vector<std::string>& arguments,
                                                     const update::InstallerLauncher& launch,
                                                     const std::function<void(int exit_code)>& quit);

}  // namespace corvala::app

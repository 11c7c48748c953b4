#include "app/commands/process_restart.h"

namespace corvala::app {

std::expected<void, std::string> restart_application(const std::vector<std::string>& arguments,
                                                     const update::InstallerLauncher& launch,
                                                     const std::function<void(int exit_code)>& quit) {
  if (!launch(own_executable, arguments)) return std::unexpected(restart_failed_text);
  quit(0);
  return {};
}

}  // namespace corvala::app

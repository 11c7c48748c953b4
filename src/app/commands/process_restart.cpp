/*
 * Records which executable is running and later starts that same file again, asking the host to
 * quit only after the new process has started.
 */
#include "app/commands/process_restart.h"

#include <system_error>

namespace corvala::app {

std::optional<OwnProgram> own_program_at_start(const char* argv0) {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.is_absolute()) return std::nullopt;
  // A null `argv0` becomes an empty string, because a `std::string` must not be built from a null
  // pointer.
  return OwnProgram{std::move(executable), argv0 != nullptr ? argv0 : ""};
}

std::expected<void, std::string> restart_application(const std::optional<OwnProgram>& program,
                                                     const std::vector<std::string>& arguments,
                                                     const ProgramStarter& start,
                                                     const std::function<void(int exit_code)>& quit) {
  if (!program) return std::unexpected(restart_failed_text);
  std::vector<std::string> argv{program->argv0};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The starter's own error text is dropped in favour of `restart_failed_text`, and returning here
  // keeps `quit` from being reached.
  if (!start(program->executable, std::move(argv))) return std::unexpected(restart_failed_text);
  quit(0);
  return {};
}

}  // namespace corvala::app

#pragma once
// Starting this program again, for the restart that the interface asks for after a repair.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvala::app {

inline constexpr const char* restart_failed_text = "无法重新启动应用，请关闭后手动重新打开";

// This program as it was started: the installed executable's path, resolved once at start-up (an
// update may replace the file later, and "/proc/self/exe" would then still name the old image), and
// the argv[0] it was started with.
struct OwnProgram {
  std::filesystem::path executable;
  std::string argv0;
};

// Resolves the running executable's path now; nothing when the system cannot tell it.
std::optional<OwnProgram> own_program_at_start(const char* argv0);

// Starts `program` with exactly `argv` (argv[0] included), detached; fails when it could not be started.
using ProgramStarter = std::function<std::expected<void, std::string>(const std::filesystem::path& program,
                                                                      std::vector<std::string> argv)>;

// Starts the installed executable by its path, with the original argv[0] and `arguments` (this run's
// arguments after the program path), then asks the host to end this process with code 0. When the
// new process cannot be started this one keeps running and the failure is returned.
std::expected<void, std::string> restart_application(const std::optional<OwnProgram>& program,
                                                     const std::vector<std::string>& arguments,
                                                     const ProgramStarter& start,
                                                     const std::function<void(int exit_code)>& quit);

}  // namespace corvala::app

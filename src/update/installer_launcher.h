#pragma once
// Starting the installer of an update, detached from this process.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvala::update {

// Starts `installer` with `arguments` (after its own path as argv[0]); fails when it could not be started.
using InstallerLauncher = std::function<std::expected<void, std::string>(const std::filesystem::path& installer,
                                                                         const std::vector<std::string>& arguments)>;

// posix_spawn of `program` with exactly `argv` (argv[0] included), without a shell, in a session of its
// own, with default signal handling and an empty signal mask, so it outlives this process and is not
// stopped with it.
std::expected<void, std::string> start_detached(const std::filesystem::path& program, std::vector<std::string> argv);

// start_detached with the installer's path as its argv[0].
std::expected<void, std::string> launch_detached(const std::filesystem::path& installer,
                                                 const std::vector<std::string>& arguments);

// The installer's arguments for the passive mode: the parameter words, then this run's arguments.
std::vector<std::string> installer_arguments(const std::vector<std::string>& current_arguments);

}  // namespace corvala::update

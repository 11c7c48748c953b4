/*
 * Starts a program in a session of its own and returns without waiting for it. Success therefore
 * means only that the process was started, not that the installer did its work.
 */
#include "update/installer_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <cstring>

extern char** environ;

namespace corvala::update {
namespace {

// Owns the attribute object. It is destroyed only if its initialisation succeeded, and copying is
// barred because two owners would destroy it twice.
class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // Blocked and ignored signals pass on to a new program, so the mask is emptied and the handling
  // reset to default. Both settings take effect only through their flags; the session flag
  // separates the child from the caller's terminal.
  bool detach() {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    return ok_ && ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
           ::posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
           ::posix_spawnattr_setflags(&attributes_,
                                      POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool ok_ = false;
};

}  // namespace

std::expected<void, std::string> start_detached(const std::filesystem::path& program, std::vector<std::string> argv) {
  SpawnAttributes attributes;
  if (!attributes.detach()) return std::unexpected("installer start not prepared");
  // These point into the strings of argv, which must stay unchanged until the spawn call returns.
  // The list has to end with a null pointer.
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  // The error number is the return value, not errno. The path is used as given, without a PATH
  // search.
  int error = ::posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), pointers.data(), environ);
  if (error != 0) return std::unexpected(std::string("installer not started: ") + std::strerror(error));
  return {};
}

std::expected<void, std::string> launch_detached(const std::filesystem::path& installer,
                                                 const std::vector<std::string>& arguments) {
  // By convention the first argument is the program itself.
  std::vector<std::string> argv{installer.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return start_detached(installer, std::move(argv));
}

// The current arguments come last, after "/ARGS": a single "x" gives /P /R /UPDATE /ARGS x.
std::vector<std::string> installer_arguments(const std::vector<std::string>& current_arguments) {
  std::vector<std::string> arguments = {"/P", "/R", "/UPDATE", "/ARGS"};
  arguments.insert(arguments.end(), current_arguments.begin(), current_arguments.end());
  return arguments;
}

}  // namespace corvala::update

#pragma once
// The work of the 16 spawned native commands, as the subsystems that own it provide it.

#include <string>
#include <vector>

#include "app/command_body.h"
#include "app/host_operations.h"
#include "update/updater.h"

namespace corvala::app {

struct BodyServices {
  HostOperations host;
  update::UpdaterSettings updater;
  std::string version;
  std::vector<std::string> arguments;  // this run's arguments after the program path
};

NativeCommandBodies native_command_bodies(const BodyServices& services);

}  // namespace corvala::app

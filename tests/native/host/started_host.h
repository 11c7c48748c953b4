#pragma once
// The host started once for the whole suite, with arguments GTK would act on if it read them: a
// display that does not exist. Every test that needs GTK starts it through here.

#include <expected>
#include <string>

#include "platform/host/host.h"

namespace corvala::test {

inline const std::expected<host::HostStart, std::string>& started_host() {
  static char program[] = "corvala-native";
  static char display[] = "--display=:4242";
  static char automation[] = "--automation";
  static char* arguments[] = {program, display, automation, nullptr};
  static int count = 3;
  static char** argv = arguments;
  static const auto started = host::start_host(count, argv);
  return started;
}

}  // namespace corvala::test

// Runs one account deletion over a file-backed credential store and ends itself with SIGKILL at the
// step it is told, so a test can start again over the same store and see what a crash left behind.
//
//   lifecycle_crash_helper <store dir> <install dir> <service port> <CA file> <kill point> <answer file>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "build_settings.h"
#include "lifecycle/crash_points.h"
#include "lifecycle/deletion_request.h"
#include "lifecycle/test_installation.h"
#include "support/file_credential_store.h"

namespace {

using namespace corvala;

[[noreturn]] void die() {
  std::raise(SIGKILL);
  std::abort();
}

// Ends the process at the kill point's store write: before it, or once it is done.
void arm_store(test::TestInstallation& installation, const test::CrashPoint& point) {
  if (point.lifecycle_write == 0) return;
  auto matches = [target = installation.lifecycle_target(),
                  number = point.lifecycle_write](const test::StoreCall& call) {
    return call.operation == test::StoreOperation::write && call.target == target && call.number == number;
  };
  if (point.before_write) {
    installation.store->before = [matches](const test::StoreCall& call) -> std::optional<std::string> {
      if (matches(call)) die();
      return std::nullopt;
    };
  } else {
    installation.store->after = [matches](const test::StoreCall& call) {
      if (matches(call)) die();
    };
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: lifecycle_crash_helper <store> <install dir> <port> <CA file> <kill point> <answer file>\n";
    return 2;
  }
  const test::CrashPoint* point = test::find_crash_point(argv[5]);
  if (point == nullptr) {
    std::cerr << "unknown kill point " << argv[5] << "\n";
    return 2;
  }
  const test::Service service{
      std::string("https://") + build::service_host + "/",
      common::TransportSettings{
          argv[4], {{build::service_host, 443, "127.0.0.1", static_cast<std::uint16_t>(std::stoi(argv[3]))}}},
  };
  test::TestInstallation installation(std::make_shared<test::FileCredentialStore>(argv[1]), service, argv[2]);
  arm_store(installation, *point);
  if (point->in_web_view) installation.on_web_view_clearing = [] { die(); };

  const auto answer = lifecycle::native_request_deletion(installation.context(), "correct horse", true);
  if (point->before_answer) die();

  std::ofstream(argv[6]) << answer.status << "\n" << answer.bytes;
  return 0;
}

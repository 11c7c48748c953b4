#include "app/startup/process_environment.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/https_client.h"
#include "support/temp_directory.h"
#include "support/tls_test_server.h"

namespace corvala::app {
namespace {

enum class Start { as_the_program_starts, with_the_environment_untouched };

// In a fresh process (libcurl reads the variable once, when it starts): one TLS request with
// SSLKEYLOGFILE naming `key_log`; exits 0 when no key log was written, 1 when one was.
[[noreturn]] void request_with_key_log(const std::filesystem::path& key_log, Start start) {
  ::setenv("SSLKEYLOGFILE", key_log.c_str(), 1);
  if (start == Start::as_the_program_starts) clear_secret_leaking_environment();
  test::TlsTestServer server;
  server.set_handler([](const test::RecordedRequest&) { return test::ScriptedReply::json(200, "{}"); });
  auto client = common::HttpsClient::create(server.transport());
  if (!client || !(*client)->send({.url = test::TlsTestServer::service_url("/api/status")})) std::_Exit(2);
  std::_Exit(std::filesystem::exists(key_log) && std::filesystem::file_size(key_log) > 0 ? 1 : 0);
}

TEST(ProcessEnvironment, NoTlsKeyLogIsWrittenWhateverTheEnvironmentAsks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, in which libcurl starts afresh
  test::TempDirectory folder;
  const auto key_log = folder.path() / "keys.log";
  // The control: the system's libcurl does honour the variable, so the check below can fail.
  EXPECT_EXIT(request_with_key_log(key_log, Start::with_the_environment_untouched), ::testing::ExitedWithCode(1), "");
  std::filesystem::remove(key_log);
  EXPECT_EXIT(request_with_key_log(key_log, Start::as_the_program_starts), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(key_log));
}

}  // namespace
}  // namespace corvala::app

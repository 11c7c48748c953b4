/*
 * Checks how the program learns its own path at start and how restart_application uses it to start
 * a new process before it ends the old one. The starter and the exit are passed in as functions,
 * so the restart tests record the calls and no process starts or ends.
 */
#include "app/commands/process_restart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace corvala::app {
namespace {

// The empty optionals tell a call that never came from one with an ordinary value, such as exit
// code 0.
struct Recorded {
  std::optional<std::filesystem::path> program;
  std::vector<std::string> argv;
  std::optional<int> exit_code;
};

TEST(OwnProgram, IsTheInstalledExecutablesPathResolvedAtStartNotTheProcLink) {
  const auto program = own_program_at_start("selvane");
  ASSERT_TRUE(program.has_value());
  // On Linux the link follows the running file, even after that file has been replaced, so a
  // restart through it would miss an update.
  EXPECT_NE(program->executable, std::filesystem::path("/proc/self/exe"));
  EXPECT_EQ(program->executable, std::filesystem::canonical("/proc/self/exe"));
  EXPECT_EQ(program->argv0, "selvane");
}

TEST(RestartApplication, StartsTheInstalledExecutableByItsPathWithTheOriginalArgv0ThenEnds) {
  // The path as resolved at start-up: an update that replaced the file since is what starts.
  const OwnProgram program{"/opt/selvane/corvala-native", "corvala-native"};
  Recorded seen;
  auto start = [&](const std::filesystem::path& path,
                   std::vector<std::string> argv) -> std::expected<void, std::string> {
    EXPECT_FALSE(seen.exit_code.has_value()) << "the new process starts before this one ends";
    seen.program = path;
    seen.argv = std::move(argv);
    return {};
  };
  auto restarted =
      restart_application(program, {"--automation", "two words"}, start, [&](int code) { seen.exit_code = code; });
  ASSERT_TRUE(restarted.has_value());
  EXPECT_EQ(seen.program, std::filesystem::path("/opt/selvane/corvala-native"));
  // argv[0] is the original name and not the path, and "two words" stays a single argument.
  EXPECT_EQ(seen.argv, (std::vector<std::string>{"corvala-native", "--automation", "two words"}));
  EXPECT_EQ(seen.exit_code, 0);
}

TEST(RestartApplication, KeepsRunningAndFailsWhenTheNewProcessCannotStart) {
  std::optional<int> exit_code;
  bool started = false;
  auto refusing = [](const std::filesystem::path&, std::vector<std::string>) -> std::expected<void, std::string> {
    return std::unexpected("installer not started: No such file or directory");
  };
  auto recording = [&](const std::filesystem::path&, std::vector<std::string>) -> std::expected<void, std::string> {
    started = true;
    return {};
  };
  const OwnProgram program{"/opt/selvane/corvala-native", "corvala-native"};
  // The second starter would succeed, so only the unknown path can make that case fail. Both cases
  // give the same fixed text, without the starter's own message.
  for (const auto& [name, known, start] :
       {std::tuple{"start refused", std::optional(program), ProgramStarter(refusing)},
        std::tuple{"path unknown", std::optional<OwnProgram>(), ProgramStarter(recording)}}) {
    auto restarted = restart_application(known, {}, start, [&](int code) { exit_code = code; });
    ASSERT_FALSE(restarted.has_value()) << name;
    EXPECT_EQ(restarted.error(), restart_failed_text) << name;
    EXPECT_FALSE(exit_code.has_value()) << name;
  }
  EXPECT_FALSE(started) << "nothing starts when the executable's path was not known";
}

}  // namespace
}  // namespace corvala::app

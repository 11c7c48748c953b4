#include "app/commands/process_restart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace corvala::app {
namespace {

struct Recorded {
  std::optional<std::filesystem::path> program;
  std::vector<std::string> arguments;
  std::optional<int> exit_code;
};

TEST(RestartApplication, StartsTheOwnExecutableWithTheSameArgumentsThenEnds) {
  Recorded seen;
  auto launch = [&](const std::filesystem::path& program,
                    const std::vector<std::string>& arguments) -> std::expected<void, std::string> {
    EXPECT_FALSE(seen.exit_code.has_value()) << "the new process starts before this one ends";
    seen.program = program;
    seen.arguments = arguments;
    return {};
  };
  auto restarted = restart_application({"--automation", "two words"}, launch, [&](int code) { seen.exit_code = code; });
  ASSERT_TRUE(restarted.has_value());
  EXPECT_EQ(seen.program, std::filesystem::path("/proc/self/exe"));
  EXPECT_EQ(seen.arguments, (std::vector<std::string>{"--automation", "two words"}));
  EXPECT_EQ(seen.exit_code, 0);
}

TEST(RestartApplication, KeepsRunningAndFailsWhenTheNewProcessCannotStart) {
  std::optional<int> exit_code;
  auto launch = [](const std::filesystem::path&, const std::vector<std::string>&) -> std::expected<void, std::string> {
    return std::unexpected("installer not started: No such file or directory");
  };
  auto restarted = restart_application({}, launch, [&](int code) { exit_code = code; });
  ASSERT_FALSE(restarted.has_value());
  EXPECT_EQ(restarted.error(), restart_failed_text);
  EXPECT_FALSE(exit_code.has_value());
}

}  // namespace
}  // namespace corvala::app

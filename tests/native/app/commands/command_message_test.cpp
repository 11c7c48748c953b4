/*
 * Checks how read_command_message turns message text into a command name and arguments, and how it
 * refuses text that is nested too deeply or has the wrong shape. The expected refusals are whole
 * texts, so the command and the member they name are compared too.
 */
#include "app/commands/command_message.h"

#include <gtest/gtest.h>

#include "app/commands/command_failures.h"

namespace corvala::app {
namespace {

// {"cmd":"native_request","args":{"path":"/api/x","body":[[...]]}} with the whole message `levels` deep.
std::string request_nested(std::size_t levels) {
  // The message object and args take two of the levels, so 127 leaves 125 brackets for the body.
  // Below 2 the unsigned subtraction would wrap round.
  const std::size_t body_levels = levels - 2;
  return R"({"cmd":"native_request","args":{"path":"/api/x","body":)" + std::string(body_levels, '[') +
         std::string(body_levels, ']') + "}}";
}

const std::string too_deep_body = invalid_argument_text("native_request", "body", "nesting deeper than 127 levels");

TEST(CommandMessage, RefusesAMessageNestedDeeperThanStoredRecordsWithTheArgumentsText) {
  for (std::size_t levels : {128u, 10'000u, 1'000'000u}) {
    SCOPED_TRACE(levels);
    const auto call = read_command_message(request_nested(levels));
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error(), too_deep_body);
  }
}

TEST(CommandMessage, RefusesDeepObjectsAndDeepMembersBesideTheArguments) {
  std::string objects = R"({"cmd":"native_request","args":{"body":)";
  for (int i = 0; i < 200; ++i) objects += R"({"a":)";
  // 200 braces close the loop's objects, two more close args and the message.
  objects += "1" + std::string(200, '}') + "}}";
  EXPECT_EQ(read_command_message(objects).error(), too_deep_body);

  // The refusal names the top-level member that holds the deep value, although args itself is
  // shallow.
  const std::string beside =
      R"({"cmd":"native_app_version","extra":)" + std::string(300, '[') + std::string(300, ']') + R"(,"args":{}})";
  EXPECT_EQ(read_command_message(beside).error(),
            invalid_argument_text("native_app_version", "extra", "nesting deeper than 127 levels"));
}

TEST(CommandMessage, AcceptsAMessageExactlyAtTheLimit) {
  const auto call = read_command_message(request_nested(127));
  ASSERT_TRUE(call.has_value()) << call.error();
  EXPECT_EQ(call->name, "native_request");
  EXPECT_EQ(call->arguments.at("path"), "/api/x");
  EXPECT_TRUE(call->arguments.at("body").is_array());
}

TEST(CommandMessage, ReadsTheNameAndArgumentsAndRefusesOtherShapes) {
  const auto call = read_command_message(R"({"cmd":"native_device"})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->name, "native_device");
  EXPECT_EQ(call->arguments, nlohmann::json::object());

  // The empty text and the unclosed object fail to parse; the others are valid JSON without a
  // string cmd in an object.
  for (const char* text : {"", "[]", "{\"cmd\":1}", "{\"args\":{}}", "{\"cmd\":\"x\"", "\"native_device\""}) {
    SCOPED_TRACE(text);
    const auto refused = read_command_message(text);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), invalid_command_message_text);
  }
}

}  // namespace
}  // namespace corvala::app

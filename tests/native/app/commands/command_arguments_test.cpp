/*
 * Checks how a command is found by name and how its JSON arguments become typed values or one
 * refusal text. The tests look up a command's spec, pass it with the arguments and the state to
 * extract_arguments, and read the values by key or compare the error. Extraction follows the order
 * in which a command declares its arguments and stops at the first failure, so several cases break
 * more than one argument to pin that order. Byte arguments are covered in both accepted forms, an
 * array of numbers and padded base64 text.
 */
#include "app/commands/command_arguments.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "app/commands/command_failures.h"
#include "app/commands/native_commands.h"
#include "common/sodium.h"

namespace corvala::app {
namespace {

using json = nlohmann::json;

// Looks up a spec that the test relies on. A misspelt name throws, which GoogleTest reports as a
// failure of that test, instead of dereferencing a null pointer.
const NativeCommandSpec& command(std::string_view name) {
  const auto* found = find_native_command(name);
  if (found == nullptr) throw std::logic_error("no such command");
  return *found;
}

TEST(NativeCommandNames, MatchExactlyAndCaseSensitively) {
  // Adding or removing a command means changing this number too.
  EXPECT_EQ(native_command_table().size(), 20u);
  for (const auto& spec : native_command_table()) {
    // Compares addresses: the lookup must return the table's own entry, which also shows that no
    // earlier entry has the same name.
    EXPECT_EQ(find_native_command(spec.name), &spec);
    // The two length constants have to enclose every name in the table, so a new command that is
    // shorter or longer than the rest needs them adjusted.
    EXPECT_GE(spec.name.size(), shortest_native_name);
    EXPECT_LE(spec.name.size(), longest_native_name);
  }
  // Near misses by case, surrounding space, one character more or less, a bare prefix and a plugin
  // prefix; none may be trimmed or folded into a match.
  for (const char* name : {"native_Device", "native_device ", " native_device", "native_devicex", "native_devic",
                           "NATIVE_DEVICE", "native_", "", "native_restart_after_repairs", "plugin:native_device"}) {
    EXPECT_EQ(find_native_command(name), nullptr) << name;
  }
  // The explicit length 14 takes in the NUL after the 13 characters of the name. A lookup that
  // stopped at the NUL would wrongly find the command.
  EXPECT_EQ(find_native_command(std::string_view("native_device\0", 14)), nullptr);
}

TEST(NativeCommandNames, FourRunOnTheMainThread) {
  std::vector<std::string_view> inline_names;
  for (const auto& spec : native_command_table()) {
    if (spec.runs_on == RunsOn::main_thread) inline_names.push_back(spec.name);
  }
  // The vectors compare in order, so this pins the table order of these commands as well as their
  // choice.
  EXPECT_EQ(inline_names, (std::vector<std::string_view>{"native_device", "native_app_version",
                                                         "native_update_progress", "native_restart_after_repair"}));
}

struct KindCase {
  // Becomes part of the generated test name, so it has to be unique in the list and made of
  // letters and digits only.
  const char* name;
  const char* command;
  json arguments;
  // The failing key, or empty when extraction succeeds.
  const char* failing_key;
};

class ArgumentKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(ArgumentKindTest, AcceptsOrNamesTheFirstBadKey) {
  const auto& c = GetParam();
  // The state is always registered here, so a failure can only come from the arguments in the
  // JSON.
  auto read = extract_arguments(command(c.command), c.arguments, ManagedState::registered);
  if (std::string_view(c.failing_key).empty()) {
    // GoogleTest evaluates the streamed part only when the check fails, so error() is not called
    // on a result that holds a value.
    EXPECT_TRUE(read.has_value()) << read.error();
    return;
  }
  ASSERT_FALSE(read.has_value());
  // Only the start of the message is compared. It spells out the wrapper around the reason and
  // leaves the wording of the reason open, which the tests further down compare in full.
  const std::string prefix = "invalid args `" + std::string(c.failing_key) + "` for command `" + c.command + "`: ";
  EXPECT_TRUE(read.error().starts_with(prefix)) << read.error();
}

// The limit of an unsigned 32-bit number is 4294967295; one more is refused. The JSON type counts
// and not only the value: 2.0 is refused although it is whole, and so is the text "1". For an
// optional argument null equals absence, while for a required one both fail. BothMissingNamesFirst
// lacks both keys and must name "username", the one declared first. In the last two cases the
// command declares no value arguments, so even an array or null in place of the object passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentKindTest,
    testing::Values(
        // Optional unsigned 32-bit numbers.
        KindCase{"PartAbsent", "native_save_file", {{"format", "txt"}, {"bytes", {1}}}, ""},
        KindCase{"PartNull", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", nullptr}}, ""},
        KindCase{"PartZero", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", 0}}, ""},
        KindCase{"PartMax", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", 4294967295u}}, ""},
        KindCase{"PartNegative", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", -1}}, "part"},
        KindCase{"PartFraction", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", 1.5}}, "part"},
        KindCase{"PartWholeFloat", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", 2.0}}, "part"},
        KindCase{
            "PartTooLarge", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", 4294967296u}}, "part"},
        KindCase{"PartString", "native_save_file", {{"format", "txt"}, {"bytes", {1}}, {"part", "1"}}, "part"},
        // Byte arrays.
        KindCase{"BytesEmpty", "native_save_file", {{"format", "txt"}, {"bytes", json::array()}}, ""},
        KindCase{"BytesEdges", "native_save_file", {{"format", "txt"}, {"bytes", {0, 255}}}, ""},
        KindCase{"ByteTooLarge", "native_save_file", {{"format", "txt"}, {"bytes", {0, 256}}}, "bytes"},
        KindCase{"ByteNegative", "native_save_file", {{"format", "txt"}, {"bytes", {-1}}}, "bytes"},
        KindCase{"ByteFraction", "native_save_file", {{"format", "txt"}, {"bytes", {0.5}}}, "bytes"},
        KindCase{"BytesNumber", "native_save_file", {{"format", "txt"}, {"bytes", 1}}, "bytes"},
        KindCase{"BytesObject", "native_save_file", {{"format", "txt"}, {"bytes", json::object()}}, "bytes"},
        KindCase{"BytesNull", "native_save_file", {{"format", "txt"}, {"bytes", nullptr}}, "bytes"},
        KindCase{"BytesMissing", "native_save_file", {{"format", "txt"}}, "bytes"},
        // Required texts and booleans refuse null, absence and other types; any string is fine.
        KindCase{"PathMissing", "native_request", {{"method", "GET"}}, "path"},
        KindCase{"PathNull", "native_request", {{"path", nullptr}, {"method", "GET"}}, "path"},
        KindCase{"PathNumber", "native_request", {{"path", 1}, {"method", "GET"}}, "path"},
        KindCase{"EmptyTexts", "native_request_recovery", {{"username", ""}, {"password", ""}}, ""},
        KindCase{"BothMissingNamesFirst", "native_request_recovery", json::object(), "username"},
        KindCase{"SecondMissing", "native_request_recovery", {{"username", "a"}}, "password"},
        KindCase{"ConfirmedMissing", "native_verify_original", {{"username", "a"}, {"password", "b"}}, "confirmed"},
        KindCase{"ConfirmedNull",
                 "native_request_deletion",
                 {{"currentPassword", "p"}, {"confirmed", nullptr}},
                 "confirmed"},
        KindCase{"ConfirmedString",
                 "native_verify_original",
                 {{"username", "a"}, {"password", "b"}, {"confirmed", "true"}},
                 "confirmed"},
        KindCase{"ConfirmedFalse",
                 "native_verify_original",
                 {{"username", "a"}, {"password", "b"}, {"confirmed", false}},
                 ""},
        // Optional booleans.
        KindCase{"SystemDialogNull", "native_print_result", {{"taskId", "t"}, {"systemDialog", nullptr}}, ""},
        KindCase{"SystemDialogNumber", "native_print_result", {{"taskId", "t"}, {"systemDialog", 1}}, "systemDialog"},
        KindCase{"ResumeString", "native_install_update", {{"resumeAfterPermission", "yes"}}, "resumeAfterPermission"},
        // Optional JSON values take anything; undeclared members are ignored.
        KindCase{"BodyAnything", "native_request", {{"path", "/api/x"}, {"method", "POST"}, {"body", {1, "a"}}}, ""},
        KindCase{"Undeclared", "native_request", {{"path", "/api/x"}, {"method", "GET"}, {"extra", {{"a", 1}}}}, ""},
        // Argument objects of another JSON type fail at the first value argument; commands without
        // value arguments never look at them.
        KindCase{"ArrayArguments", "native_request", json::array({"/api/x", "GET"}), "path"},
        KindCase{"NoValueArguments", "native_repair_device", json::array({1}), ""},
        KindCase{"NullArgumentsNoValues", "native_device", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArgumentExtraction, ReadsTypedValues) {
  // The bytes come as an array of numbers here; the undeclared "other" must not get in the way.
  auto read = extract_arguments(command("native_save_file"),
                                {{"format", "json"}, {"bytes", {123, 125}}, {"part", 7}, {"other", 1}},
                                ManagedState::registered);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text("format"), "json");
  EXPECT_EQ(read->bytes("bytes"), (std::vector<std::uint8_t>{123, 125}));
  EXPECT_EQ(read->optional_u32("part"), 7u);

  auto request = extract_arguments(
      command("native_request"), {{"path", "/api/a"}, {"method", "GET"}, {"body", nullptr}}, ManagedState::registered);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->optional_json("body"), nullptr);  // null is the same as no body
}

TEST(ArgumentExtraction, MissingKeyReasonNamesCommandAndKey) {
  auto read = extract_arguments(command("native_request"), json::object(), ManagedState::registered);
  ASSERT_FALSE(read.has_value());
  // Compares the full text. The helper supplies the wrapper, whose form the prefix check in
  // ArgumentKindTest pins independently.
  EXPECT_EQ(read.error(),
            invalid_argument_text("native_request", "path", "command native_request missing required key path"));
}

// What the save command's `bytes` argument reads from base64 text: its bytes, or the reason it refuses.
struct Base64Case {
  const char* name;
  std::string text;
  // Holds either the decoded bytes or the bare reason, without the wrapper that names command and
  // key.
  std::expected<std::vector<std::uint8_t>, std::string> read;
};

const std::string reason_not_base64 = "expected padded base64 text";
// 8388608 is 8 * 1024 * 1024 and counts decoded bytes, not characters of the text.
const std::string reason_over_limit = "expected at most 8388608 bytes";

// Wraps a reason as the failed side of `read`, so that refusals and byte lists can stand in the
// same column of the table.
std::expected<std::vector<std::uint8_t>, std::string> bytes_refused(std::string reason) {
  return std::unexpected(std::move(reason));
}

// Encodes with the standard alphabet and padding, the form the argument expects. The reported
// length includes a terminating NUL: one byte needs 5 characters of room, and removing the last
// leaves the 4 of "AA==".
std::string standard_base64(const std::vector<std::uint8_t>& bytes) {
  common::ensure_sodium();
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the encoder's terminating NUL
  return text;
}

class Base64BytesTest : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64BytesTest, DecodesOrNamesTheReason) {
  const auto& c = GetParam();
  auto read =
      extract_arguments(command("native_save_file"), {{"format", "docx"}, {"bytes", c.text}}, ManagedState::registered);
  // The case itself decides which side is expected: with bytes the values must be equal, with a
  // reason the whole error text must be.
  if (c.read) {
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->bytes("bytes"), *c.read);
  } else {
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), invalid_argument_text("native_save_file", "bytes", c.read.error()));
  }
}

// "Whole" contains both "+" and "/", the characters that the URL alphabet replaces. In "AB==" the
// B sets a bit that belongs to no byte, so it is refused although "AA==" is fine. The largest
// accepted content takes 11184812 characters including one "=". OneOverLimit has that same length
// without padding and so stands for 8388609 bytes, which means the size check has to consider the
// padding. The "*" text is not base64 at all, yet the size is the reason given, so that check
// comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64BytesTest,
    testing::Values(Base64Case{"Empty", "", std::vector<std::uint8_t>{}},
                    Base64Case{"OnePadded", "AA==", std::vector<std::uint8_t>{0}},
                    Base64Case{"TwoPadded", "AP8=", std::vector<std::uint8_t>{0, 255}},
                    Base64Case{"Whole", "AP8H+/8=", std::vector<std::uint8_t>{0, 255, 7, 251, 255}},
                    Base64Case{"Unpadded", "AP8", bytes_refused(reason_not_base64)},
                    Base64Case{"PaddingInside", "AA==AP8H", bytes_refused(reason_not_base64)},
                    Base64Case{"UrlAlphabet", "-_8H", bytes_refused(reason_not_base64)},
                    Base64Case{"StrayBits", "AB==", bytes_refused(reason_not_base64)},
                    Base64Case{"DataAddress", "data:;base64,AP8H", bytes_refused(reason_not_base64)},
                    Base64Case{"LineBreak", "AP8H\nAP8H", bytes_refused(reason_not_base64)},
                    Base64Case{"HighByte", "AP8\xc3\xa9", bytes_refused(reason_not_base64)},
                    // Over the limit by its length alone: refused as too large, before it is decoded.
                    Base64Case{"OneOverLimit", std::string(8'388'609 / 3 * 4, 'A'), bytes_refused(reason_over_limit)},
                    Base64Case{"OverLimitNotEvenBase64", std::string(11'184'816, '*'),
                               bytes_refused(reason_over_limit)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArgumentExtraction, Base64ReadsEveryByteUpToTheLimit) {
  std::vector<std::uint8_t> all(256);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
  // The two sizes also differ in padding: 256 bytes leave a remainder of 1 after division by 3 and
  // end in "==", while 8388608 leave 2 and end in a single "=". The larger one is the last size
  // accepted.
  for (const std::size_t size : {all.size(), std::size_t{8'388'608}}) {
    std::vector<std::uint8_t> bytes(size);
    // 7 and 256 share no factor, so any 256 consecutive positions contain each byte value once: 0,
    // 7, 14 and so on, wrapping at 256.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = all[(i * 7) % all.size()];
    auto read = extract_arguments(command("native_save_file"), {{"format", "docx"}, {"bytes", standard_base64(bytes)}},
                                  ManagedState::registered);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->bytes("bytes"), bytes);
  }
}

TEST(ArgumentExtraction, StateIsReadInTableOrder) {
  // `state` comes before `path`: without a managed state that failure wins over the missing path.
  auto read = extract_arguments(command("native_request"), json::object(), ManagedState::absent);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), state_not_managed_text("native_request", "state"));
  // A command without `state` does not care.
  EXPECT_TRUE(extract_arguments(command("native_app_version"), json::object(), ManagedState::absent).has_value());
}

}  // namespace
}  // namespace corvala::app

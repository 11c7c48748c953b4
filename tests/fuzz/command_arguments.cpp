// The page's command arguments, read by kind for each command of the native table. The first input byte
// picks the command and whether the managed state is registered; the rest is the "args" member of the
// message the bridge reads with its own reader (nesting limit included), and the command is then found by
// the name that reader gives, as the dispatcher finds it. A message within the nesting limit is read as
// the general parser reads it, a deeper one is refused, and arguments that read are exactly the members
// given, each under its own kind.

#include <sodium.h>
#include <nlohmann/json.hpp>

#include "app/commands/command_arguments.h"
#include "app/commands/command_message.h"
#include "app/commands/native_commands.h"
#include "common/sodium.h"
#include "fuzz_support.h"
#include "json_checks.h"

using namespace corvala::app;
using corvala::fuzz::require;
using nlohmann::json;

namespace {

const json* member_of(const json& arguments, std::string_view key) {
  if (!arguments.is_object()) return nullptr;
  auto found = arguments.find(key);
  if (found == arguments.end() || found->is_null()) return nullptr;
  return &*found;
}

void check_read(const ArgumentSpec& spec, const CommandArguments& read, const json& arguments) {
  const json* given = member_of(arguments, spec.key);
  switch (spec.kind) {
    case ArgumentKind::text: require(given && read.text(spec.key) == given->get<std::string>(), "text differs"); break;
    case ArgumentKind::boolean:
      require(given && read.boolean(spec.key) == given->get<bool>(), "boolean differs");
      break;
    case ArgumentKind::optional_boolean:
      require(given ? read.optional_boolean(spec.key) == given->get<bool>() : !read.optional_boolean(spec.key),
              "optional boolean differs");
      break;
    case ArgumentKind::optional_u32:
      require(given ? read.optional_u32(spec.key) == given->get<std::uint64_t>() : !read.optional_u32(spec.key),
              "optional number differs");
      break;
    case ArgumentKind::bytes: {
      require(given && (given->is_array() || given->is_string()), "bytes read from neither an array nor a text");
      const auto& bytes = read.bytes(spec.key);
      if (given->is_string()) {
        require(bytes.size() <= spec.max_bytes, "more bytes read than the limit");
        require(
            corvala::common::decode_base64_strict(given->get<std::string>(), sodium_base64_VARIANT_ORIGINAL) == bytes,
            "bytes differ from the text's");
        break;
      }
      require(bytes.size() == given->size(), "byte count differs");
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        require((*given)[i].get<std::uint64_t>() == bytes[i], "byte differs");
      }
      break;
    }
    case ArgumentKind::optional_json: {
      const json* value = read.optional_json(spec.key);
      require(given ? value && *value == *given : value == nullptr, "JSON argument differs");
      break;
    }
    case ArgumentKind::window:
    case ArgumentKind::app:
    case ArgumentKind::state: break;
  }
}

// What the general parser makes of the message, when it is one the bridge must accept: JSON, an object
// with a string "cmd", nested no deeper than stored records may be.
std::optional<json> acceptable_message(std::string_view text) {
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object() || corvala::fuzz::nested_deeper_than(message, 127)) {
    return std::nullopt;
  }
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& table = native_command_table();
  const NativeCommandSpec& chosen = table[(data[0] >> 1) % table.size()];
  const ManagedState state = data[0] & 1 ? ManagedState::registered : ManagedState::absent;
  const std::string text = R"({"cmd":")" + std::string(chosen.name) + R"(","args":)" +
                           std::string(corvala::fuzz::text_of(data + 1, size - 1)) + "}";

  auto call = read_command_message(text);
  const std::optional<json> expected = acceptable_message(text);
  if (!call) {
    require(!expected, "a message within the limit refused");
    return 0;
  }
  require(expected.has_value(), "a message beyond the limit or without a command read");
  require(call->name == expected->at("cmd").get<std::string>(), "another command name read");
  require(call->arguments == expected->value("args", json::object()), "other arguments read");

  const NativeCommandSpec* command = find_native_command(call->name);
  if (command == nullptr) return 0;
  auto read = extract_arguments(*command, call->arguments, state);
  if (!read) return 0;
  for (const auto& spec : command->arguments) check_read(spec, *read, call->arguments);
  return 0;
}

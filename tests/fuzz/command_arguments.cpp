// The page's command arguments, read by kind for each command of the native table. The first input byte
// picks the command and whether the managed state is registered; the rest is the "args" JSON as the
// bridge parses it. Arguments that read are exactly the members given, each under its own kind.

#include <nlohmann/json.hpp>

#include "app/commands/command_arguments.h"
#include "app/commands/native_commands.h"
#include "fuzz_support.h"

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
    case ArgumentKind::byte_array: {
      require(given && given->is_array(), "bytes read from no array");
      const auto& bytes = read.bytes(spec.key);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& table = native_command_table();
  const NativeCommandSpec& command = table[(data[0] >> 1) % table.size()];
  const ManagedState state = data[0] & 1 ? ManagedState::registered : ManagedState::absent;
  json arguments = json::parse(corvala::fuzz::text_of(data + 1, size - 1), nullptr, false);
  if (arguments.is_discarded()) return 0;

  auto read = extract_arguments(command, arguments, state);
  if (!read) return 0;
  for (const auto& spec : command.arguments) check_read(spec, *read, arguments);
  return 0;
}

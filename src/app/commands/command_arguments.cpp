/*
 * Turns the page's JSON argument object into typed values that a command reads by key.
 * extract_arguments walks the command's declared arguments, skips or checks those the surface
 * supplies, and passes the rest to read_value, which picks a reader by kind. A reader's reason
 * comes back wrapped with command and key, and the first failure ends the walk. Values that were
 * read land in values_ through set, where the getters find them; the getter has to fit the
 * declared kind.
 */
#include "app/commands/command_arguments.h"

#include <algorithm>
#include <limits>

#include <sodium.h>

#include "app/commands/command_failures.h"
#include "app/commands/native_commands.h"
#include "common/sodium.h"

namespace corvala::app {
namespace {

using Value = CommandArguments::Value;
using json = nlohmann::json;

// A JSON integer within [0, max]; floating-point numbers are refused even when whole.
std::optional<std::uint64_t> read_unsigned(const json& value, std::uint64_t max) {
  // The JSON parser stores non-negative integers as unsigned and negative ones as signed, so a
  // parsed number that reaches the signed branch is refused. The sign is tested before the cast:
  // -1 cast first would become 18446744073709551615.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number <= max) return number;
  } else if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number >= 0 && static_cast<std::uint64_t>(number) <= max) return static_cast<std::uint64_t>(number);
  }
  return std::nullopt;
}

// The page sends a file's bytes as base64 text: an array of numbers for a file of megabytes, and its
// JSON, would hold the page's thread for most of a second. The size is known from the text's length,
// so a text of more than `max` bytes is refused before any of it is decoded.
std::expected<Value, std::string> read_base64(const std::string& text, std::size_t max) {
  // Four characters carry three bytes, less the padding: "TQ==" gives 3 - 2 = 1. The min keeps a
  // lone "=" from wrapping below zero, as whole is 0 there and padding 1. With max left at 0,
  // "TQ==" is already refused.
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  const std::size_t whole = text.size() / 4 * 3;
  if (whole - std::min(padding, whole) > max)
    return std::unexpected("expected at most " + std::to_string(max) + " bytes");
  auto bytes = common::decode_base64_strict(text, sodium_base64_VARIANT_ORIGINAL);
  if (!bytes) return std::unexpected("expected padded base64 text");
  return std::move(*bytes);
}

// An array is read whole: the command's own checks answer for its size.
std::expected<Value, std::string> read_byte_array(const json& array) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(array.size());
  for (const auto& item : array) {
    auto byte = read_unsigned(item, 255);
    if (!byte) return std::unexpected("expected an array of integers from 0 to 255");
    bytes.push_back(static_cast<std::uint8_t>(*byte));
  }
  return bytes;
}

// The value for one key read from the argument member, or the reason it cannot be read.
std::expected<Value, std::string> read_value(const ArgumentSpec& argument, const json* member) {
  // The cases below test none before they use member, which is a null pointer for an absent key.
  const bool none = member == nullptr || member->is_null();
  switch (argument.kind) {
    case ArgumentKind::text:
      if (none || !member->is_string()) return std::unexpected("expected a string");
      return member->get<std::string>();
    case ArgumentKind::boolean:
      if (none || !member->is_boolean()) return std::unexpected("expected true or false");
      return member->get<bool>();
    case ArgumentKind::optional_boolean:
      if (none) return std::monostate{};
      if (!member->is_boolean()) return std::unexpected("expected true, false or null");
      return member->get<bool>();
    case ArgumentKind::optional_u32: {
      if (none) return std::monostate{};
      auto number = read_unsigned(*member, std::numeric_limits<std::uint32_t>::max());
      if (!number) return std::unexpected("expected an integer from 0 to 4294967295 or null");
      return static_cast<std::uint32_t>(*number);
    }
    case ArgumentKind::bytes:
      if (!none && member->is_string()) return read_base64(member->get_ref<const std::string&>(), argument.max_bytes);
      if (!none && member->is_array()) return read_byte_array(*member);
      return std::unexpected("expected base64 text or an array of integers from 0 to 255");
    case ArgumentKind::optional_json:
      if (none) return std::monostate{};
      return *member;
    // extract_arguments passes over these three kinds, so they do not arrive here from it.
    case ArgumentKind::window:
    case ArgumentKind::app:
    case ArgumentKind::state: break;
  }
  return std::monostate{};
}

}  // namespace

void CommandArguments::set(std::string_view key, Value value) {
  values_.insert_or_assign(std::string(key), std::move(value));
}

// A key that was never set throws, and that includes window, app and state arguments, as
// extract_arguments stores nothing for them. A key that holds another kind makes std::get throw
// std::bad_variant_access in the getters for required arguments.
const Value& CommandArguments::at(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) throw std::out_of_range("argument not declared: " + std::string(key));
  return found->second;
}

const std::string& CommandArguments::text(std::string_view key) const { return std::get<std::string>(at(key)); }

bool CommandArguments::boolean(std::string_view key) const { return std::get<bool>(at(key)); }

// An absent optional argument is stored as std::monostate, so at() finds its key and the result is
// empty instead of an exception.
std::optional<bool> CommandArguments::optional_boolean(std::string_view key) const {
  const auto& value = at(key);
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  return std::nullopt;
}

std::optional<std::uint32_t> CommandArguments::optional_u32(std::string_view key) const {
  const auto& value = at(key);
  if (const auto* number = std::get_if<std::uint32_t>(&value)) return *number;
  return std::nullopt;
}

const std::vector<std::uint8_t>& CommandArguments::bytes(std::string_view key) const {
  return std::get<std::vector<std::uint8_t>>(at(key));
}

// The pointer leads into values_; it lasts until the key is set again or this object ends.
const nlohmann::json* CommandArguments::optional_json(std::string_view key) const {
  return std::get_if<nlohmann::json>(&at(key));
}

std::expected<CommandArguments, std::string> extract_arguments(const NativeCommandSpec& command,
                                                               const nlohmann::json& arguments, ManagedState state) {
  CommandArguments read;
  for (const auto& argument : command.arguments) {
    switch (argument.kind) {
      case ArgumentKind::window:
      case ArgumentKind::app: continue;
      case ArgumentKind::state:
        if (state == ManagedState::absent) return std::unexpected(state_not_managed_text(command.name, argument.key));
        continue;
      default: break;
    }
    // Tested inside the loop, so a command that takes nothing from the page accepts arguments of
    // any JSON type, even a number.
    if (!arguments.is_null() && !arguments.is_object()) {
      return std::unexpected(
          invalid_argument_text(command.name, argument.key, "the arguments must be an object of named values"));
    }
    const json* member = nullptr;
    if (arguments.is_object()) {
      if (auto found = arguments.find(argument.key); found != arguments.end()) member = &*found;
    }
    const bool required = argument.kind == ArgumentKind::text || argument.kind == ArgumentKind::boolean ||
                          argument.kind == ArgumentKind::bytes;
    // Only an absent key ends here; a JSON null goes on to read_value and fails there with the
    // type that was expected.
    if (required && member == nullptr) {
      std::string reason = "command ";
      reason.append(command.name).append(" missing required key ").append(argument.key);
      return std::unexpected(invalid_argument_text(command.name, argument.key, reason));
    }
    auto value = read_value(argument, member);
    if (!value) return std::unexpected(invalid_argument_text(command.name, argument.key, value.error()));
    read.set(argument.key, std::move(*value));
  }
  return read;
}

}  // namespace corvala::app

#pragma once
// Reading a native command's arguments from the page's argument object, by key and kind.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvala::app {

enum class ArgumentKind {
  // Supplied by the command surface, never read from the argument object.
  window,
  app,
  state,
  // Read from the argument object by key.
  text,
  boolean,
  optional_boolean,
  optional_u32,
  // Base64 text (standard alphabet, padded), or an array of integers from 0 to 255.
  bytes,
  optional_json,
};

struct ArgumentSpec {
  std::string_view key;
  ArgumentKind kind;
  // For `bytes`: the most its base64 text may decode to. A longer text is refused before it is decoded.
  std::size_t max_bytes = 0;
};

struct NativeCommandSpec;

// Whether the set-up has registered the managed state, so that a `state` argument can be supplied.
enum class ManagedState { absent, registered };

// The values read for one call, by key. Optional arguments that were absent or null hold nothing.
class CommandArguments {
 public:
  using Value =
      std::variant<std::monostate, std::string, bool, std::uint32_t, std::vector<std::uint8_t>, nlohmann::json>;

  void set(std::string_view key, Value value);

  const std::string& text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::optional<bool> optional_boolean(std::string_view key) const;
  std::optional<std::uint32_t> optional_u32(std::string_view key) const;
  const std::vector<std::uint8_t>& bytes(std::string_view key) const;
  // Absent and JSON null both give nothing.
  const nlohmann::json* optional_json(std::string_view key) const;

 private:
  const Value& at(std::string_view key) const;
  std::map<std::string, Value, std::less<>> values_;
};

// Reads every argument of the command in table order; the first failure is the call's failure text and
// nothing after it is read.
// Members the command does not declare are ignored; a null argument object counts as an empty one.
std::expected<CommandArguments, std::string> extract_arguments(const NativeCommandSpec& command,
                                                               const nlohmann::json& arguments, ManagedState state);

}  // namespace corvala::app

/*
 * Parses one message of the page into a CommandInvocation and limits its nesting on the way.
 * NestingLimit sees the parse events and drops values that open too deep, but the parse runs on to
 * the end, so read_command_message can still find the command name and put it in the refusal. The
 * call's window is not filled in here.
 */
#include "app/commands/command_message.h"

#include <cstddef>

#include "app/commands/command_failures.h"
#include "common/record_json.h"

namespace corvala::app {
namespace {

using nlohmann::json;

// Follows the parse: keeps the member names of the two outer objects and drops every array or object
// that would lie deeper than the limit, remembering the argument that held it.
class NestingLimit {
 public:
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    const auto level = static_cast<std::size_t>(depth) + 1;  // the outermost value is the first level
    if (event == json::parse_event_t::key && parsed.is_string()) {
      if (depth == 1) top_key_ = parsed.get<std::string>();
      if (depth == 2) argument_key_ = parsed.get<std::string>();
    }
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (!opens || level <= common::record_json::max_depth) return true;
    // The first value that lies too deep sets the name; later ones leave it alone. Inside args it
    // is the argument's name, elsewhere the top member's.
    if (!too_deep_) deepest_argument_ = top_key_ == "args" && depth >= 2 ? argument_key_ : top_key_;
    too_deep_ = true;
    return false;
  }

  bool too_deep() const { return too_deep_; }
  const std::string& argument() const { return deepest_argument_; }

 private:
  std::string top_key_;
  std::string argument_key_;
  std::string deepest_argument_;
  bool too_deep_ = false;
};

}  // namespace

std::expected<CommandInvocation, std::string> read_command_message(std::string_view text) {
  NestingLimit limit;
  // The lambda refers to limit because the parser keeps its own copy of the callback; a copied
  // NestingLimit would take its findings with it.
  json message = json::parse(
      text, [&limit](int depth, json::parse_event_t event, json& parsed) { return limit(depth, event, parsed); },
      /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) return std::unexpected(std::string(invalid_command_message_text));
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::unexpected(std::string(invalid_command_message_text));
  CommandInvocation call;
  call.name = cmd->get<std::string>();
  if (limit.too_deep()) {
    return std::unexpected(
        invalid_argument_text(call.name, limit.argument(),
                              "nesting deeper than " + std::to_string(common::record_json::max_depth) + " levels"));
  }
  auto args = message.find("args");
  // Missing args become an empty object; a null is passed on as null.
  call.arguments = args == message.end() ? json::object() : std::move(*args);
  return call;
}

}  // namespace corvala::app

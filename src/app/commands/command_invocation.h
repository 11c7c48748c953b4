#pragma once
// The seam between the host's command bridge and the native command router.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "backend/native_response.h"

namespace corvala::app {

// The window a call came from, as the host sees it. Both members are read on the main thread.
struct WindowHandle {
  std::string label;
  // The page's current address; absent when the web view cannot tell it.
  std::function<std::optional<std::string>()> current_address;
};

struct CommandInvocation {
  std::string name;          // the command name exactly as the page sent it
  nlohmann::json arguments;  // the page's argument object (any JSON value; commands read members by key)
  WindowHandle window;
};

// The JSON text of an answer, compact. Answers travel as text, not as a tree: several have a fixed
// member order, and the largest (an 8 MiB reply as an array of byte values) would be costly as one.
struct JsonText {
  std::string text;
  bool operator==(const JsonText&) const = default;
};

// What a command answers: JSON text, or a service reply (or one built in its place), written as its
// JSON text only where a small one is handed over. A large reply reaches the page as its body's bytes
// and is never written (its text would be some 3.6 bytes per body byte).
using AnswerValue = std::variant<JsonText, backend::NativeResponse>;

// An answer, or the user-facing failure text the page's promise rejects with.
using CommandAnswer = std::expected<AnswerValue, std::string>;

// Called at most once per invocation, from any thread; the host delivers the answer on the main thread.
// Only a call that ends the process (a restart, an update's installation) goes unanswered.
using CommandResponder = std::function<void(CommandAnswer)>;

// Receives every call of the page on the main thread. Everything the page may call goes through it.
using CommandRouter = std::function<void(CommandInvocation, CommandResponder)>;

}  // namespace corvala::app

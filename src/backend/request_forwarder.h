#pragma once
// The forwarder: applies the gateway's rules to one request, attaches the session cookie, sends it
// to the one service origin and keeps the login state in step with the reply.
//
// It holds the login-session lock twice, for the checks before sending and for the upkeep after
// the reply, and never while the network is in use. When the session generation moved in between,
// the service's reply is not shown.

#include "backend/native_response.h"
#include "backend/service_client.h"
#include "common/task_runner.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::backend {

// A reply, with the session generation after the upkeep when it is the service's own (a reply
// the forwarder built in the service's place carries none).
struct ForwardedReply {
  NativeResponse reply;
  std::optional<std::uint64_t> generation;
};

// Who sends the request. The lifecycle commands' own authenticated calls pass neither the lifecycle
// hold nor the lifecycle-path refusal; the interface's requests pass both.
enum class Caller { interface, lifecycle_command };

// `caller` as above; `expected_generation`, when given, must still be the session's
// when the request is about to go out. A JSON null body counts as none. Failure: the text to show.
// Blocks for the network; call it on a worker thread without holding the session lock.
std::expected<ForwardedReply, std::string> forward_service_request(std::optional<std::uint64_t> expected_generation,
                                                                   Caller caller, ServiceClient& client,
                                                                   std::string_view path, std::string_view method,
                                                                   std::optional<nlohmann::json> body);

using common::TaskRunner;
using ForwardCompletion = std::function<void(std::expected<ForwardedReply, std::string>)>;

// The same without a thread held while the request is on the wire: the checks run on the calling
// thread, the transfer on the client's network thread, and the upkeep after the reply as a task
// given to `run_task`, which then calls `done`; a small reply to an ordinary request is finished on
// the network thread itself when the session lock is free, and `done` is called there (so it hands
// any long work to a task). `done` is called once; when the request ends before it is sent, at once
// on the calling thread. `client` must outlive `done`: keep its owner there.
void start_service_request(std::optional<std::uint64_t> expected_generation, Caller caller, ServiceClient& client,
                           std::string_view path, std::string_view method, std::optional<nlohmann::json> body,
                           const TaskRunner& run_task, ForwardCompletion done);

// The forwarder for the lifecycle commands: no hold or lifecycle-path refusal, the generation
// required, the reply without its generation.
std::expected<NativeResponse, std::string> send_internal_request(ServiceClient& client,
                                                                 std::uint64_t expected_generation,
                                                                 std::string_view path, std::string_view method,
                                                                 std::optional<nlohmann::json> body);

// The value when it is only visible ASCII (32 to 126) and tabs.
std::optional<std::string> header_text(const std::optional<std::string>& value);

}  // namespace corvala::backend

#pragma once
// The one HTTPS transport of the native core, on libcurl. It follows no redirect (a 3xx comes back
// as a status), speaks https only, ignores proxy settings from the environment and keeps TLS
// connections open for reuse. Each client runs its transfers on one network thread of its own (the
// multi interface), so a request waiting for the service holds no thread of its caller's; one
// client is shared by every worker thread.

#include "common/secret_text.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace corvala::common {

// Sends connections for `host`:`port` to `address`:`address_port` instead of what DNS says; the
// TLS name check still uses `host`. Test builds use it to reach a service on loopback.
struct HostMapping {
  std::string host{};
  std::uint16_t port = 443;
  std::string address{};
  std::uint16_t address_port = 443;
};

// How to reach the network: a value chosen by whoever builds the client, never read from the
// environment.
struct TransportSettings {
  std::string ca_file{};  // PEM bundle trusted instead of the system store; empty: system store
  std::vector<HostMapping> host_mappings{};
};

struct TimeLimits {
  std::chrono::milliseconds total{30'000};    // from the start until the last body byte
  std::chrono::milliseconds connect{10'000};  // TCP and TLS handshake
};

// The status line and header lines of the final reply (interim 1xx replies are dropped).
struct ResponseHead {
  long status = 0;
  // "Name: value" as received, without CR LF. A sign-in reply's Set-Cookie line carries the session token.
  std::vector<SecretText> header_lines{};

  // Values of every field called `name` (case-insensitive), in arrival order, surrounding
  // white space removed.
  std::vector<std::string> header_values(std::string_view name) const;
  // The first such value.
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpsRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers{};                      // "Name: value"
  std::optional<SecretText> cookie{};                      // the Cookie field's value; a secret
  std::optional<SecretText> body{};                        // sent as is; no body: nothing sent
  std::optional<std::chrono::milliseconds> total_limit{};  // replaces the client's total limit
  std::optional<std::chrono::seconds> stall_limit{};       // fail when no byte arrives for this long
  std::size_t max_body = SIZE_MAX;                         // more body bytes than this fail
  // Called on the network thread once the head has arrived; returning false ends the transfer
  // (HttpsError::stopped).
  std::function<bool(const ResponseHead&)> on_head{};
  // When set, receives the body piece by piece on the network thread instead of it being kept in
  // the reply; returning false ends the transfer (HttpsError::stopped).
  std::function<bool(std::string_view)> on_body{};
};

struct HttpsResponse {
  ResponseHead head{};
  std::string body{};  // empty when the request streamed it to on_body
};

enum class HttpsError {
  no_reply,          // nothing usable came back: connection, TLS, time limit before the head
  body_interrupted,  // the head arrived, the body did not complete (time limit included)
  body_too_large,    // the body went over the request's max_body
  stopped,           // on_head or on_body asked to stop
};

struct HttpsFailure {
  HttpsError error = HttpsError::no_reply;
  bool timed_out = false;
  std::string detail{};                // libcurl's description; for tests and diagnostics, never shown
  std::optional<ResponseHead> head{};  // when the head had arrived
};

class HttpsClient {
 public:
  using Completion = std::function<void(std::expected<HttpsResponse, HttpsFailure>)>;

  // Fails with libcurl's description when libcurl cannot be set up.
  static std::expected<std::shared_ptr<HttpsClient>, std::string> create(TransportSettings settings,
                                                                         TimeLimits limits = {});
  // Ends the network thread; a transfer still running fails ("the client was closed").
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // Queues the transfer and returns at once; any thread. `done` is called once with the outcome, on
  // the network thread (on the calling thread when the client is closing): keep it short and hand
  // longer work to another thread, and never call `send` from it.
  void start(HttpsRequest request, Completion done) const;

  // Starts the transfer and waits for its outcome; any thread but the network thread.
  std::expected<HttpsResponse, HttpsFailure> send(const HttpsRequest& request) const;

  const TimeLimits& limits() const { return limits_; }

 private:
  struct State;
  HttpsClient(std::shared_ptr<State> state, TimeLimits limits);
  std::shared_ptr<State> state_;
  TimeLimits limits_;
  std::thread network_thread_;
};

}  // namespace corvala::common

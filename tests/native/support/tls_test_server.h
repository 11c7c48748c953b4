#pragma once
// An HTTPS/1.1 server inside the test process, on 127.0.0.1 with a certificate from a test CA made
// at run time. It records every request it reads and answers each one with a scripted reply that
// can misbehave at byte level: raw header lines, wrong lengths, pauses, dropped connections.
//
//   TlsTestServer server;
//   server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
//   auto client = HttpsClient::create(server.transport()).value();   // trusts the test CA and
//   client->send({.url = server.service_url("/api/x")});               // maps the service host here
//   server.requests()[0].method == "GET";

#include "common/https_client.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvala::test {

struct RecordedRequest {
  std::string method;
  std::string target;                     // as on the request line: path and query
  std::vector<std::string> header_lines;  // "Name: value" as received
  std::string body;
  std::size_t connection = 0;  // which accepted connection carried it, counting from 1

  std::vector<std::string> header_values(std::string_view name) const;  // case-insensitive name
  std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedReply {
  int status = 200;
  std::string reason;                     // empty: a standard phrase for the status
  std::vector<std::string> header_lines;  // written exactly as given, in order
  std::string body;
  // Adds "Content-Length" for the body unless header_lines already name one.
  bool add_content_length = true;
  // Runs on the server's thread after the request was read and recorded, before anything is
  // written: a barrier or a hook that changes the world while the request is "on the wire".
  std::function<void(const RecordedRequest&)> hook;
  // Pauses end early when the server is destroyed, so a reply may be held far longer than any limit
  // the client under test has (std::chrono::hours(1): it never comes while the test runs).
  std::chrono::milliseconds delay_before_head{0};
  std::chrono::milliseconds delay_before_body{0};
  // Writes the body in pieces of this size with a pause after each (0: in one piece).
  std::size_t body_piece = 0;
  std::chrono::milliseconds pause_between_pieces{0};
  // Runs on the server's thread after each piece but the last, before the pause, with the count of
  // body bytes written so far: the next piece waits until the test has seen what it needs.
  std::function<void(std::size_t written)> after_piece;
  bool drop_before_head = false;                     // close the connection without a reply
  std::optional<std::size_t> drop_after_body_bytes;  // close after this many body bytes
  bool close_after = false;                          // close the connection after the reply

  // A JSON reply: Content-Type "application/json" and the body.
  static ScriptedReply json(int status, std::string body);
};

class TlsTestServer {
 public:
  TlsTestServer();
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  std::uint16_t port() const;

  // The PEM file of the test CA that signed the server's certificate (the same for the whole
  // process). The certificate names localhost, 127.0.0.1, the service host and the update host.
  static const std::string& ca_file();

  // Trusts the test CA and sends connections for `host`:443 to this server.
  common::TransportSettings transport(const std::string& host) const;
  // The same for the service host of the build.
  common::TransportSettings transport() const;
  // "https://<service host>" + target, reachable through transport().
  static std::string service_url(std::string_view target = "/");
  // "https://localhost:<port>" + target, reachable with only the CA trusted.
  std::string local_url(std::string_view target = "/") const;

  // Replies are used in the order they were queued; once the queue is empty the handler answers,
  // and without a handler every request gets 404 with {"error":"not scripted"}.
  void enqueue(ScriptedReply reply);
  void set_handler(std::function<ScriptedReply(const RecordedRequest&)> handler);

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  std::size_t connection_count() const;  // TLS connections accepted so far
  std::size_t handshake_count() const;   // TLS handshakes completed so far
  // Waits until at least `count` requests were recorded; false when the time ran out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Waits until the server has closed at least `count` connections; false when the time ran out.
  bool wait_for_closed_connections(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace corvala::test

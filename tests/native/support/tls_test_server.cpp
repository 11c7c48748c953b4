/*
 * Runs an HTTPS server on loopback whose answers the test scripts. One acceptor thread hands each
 * accepted connection to a worker thread, which does the handshake and then loops: read a request,
 * record it, pick a reply, write it. These threads and the test's own calls meet in State, where
 * one mutex guards the reply queue, the records, the counters and the socket list, and one
 * condition variable announces new records, closed connections and shutdown. The certificates are
 * made once and shared by every server in the process. On destruction the acceptor has to end
 * before the workers are collected.
 */
#include "support/tls_test_server.h"

#include "build_settings.h"
#include "common/ascii_text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace corvala::test {
namespace {

// Header lines are read by the same rules the client uses.
std::vector<std::string> values_of(const std::vector<std::string>& lines, std::string_view name) {
  common::ResponseHead head;
  for (const std::string& line : lines) head.header_lines.emplace_back(line);
  return head.header_values(name);
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("test TLS server: " + what); }

// Free is a template argument, so the deleter holds no data and calls the matching OpenSSL
// function directly.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;

KeyPtr new_key() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) fail("key generation failed");
  return key;
}

// The value is OpenSSL's configuration text, such as "critical,CA:TRUE". The context gives it the
// subject and issuer certificates, from which "hash" and "keyid" take their key data.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (ext == nullptr) fail("extension " + value);
  // X509_add_ext stores a copy, so the extension made here still has to be freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed CA certificate, with the certificate standing in as its own
// signer; otherwise the result is a server certificate signed with issuer_key.
CertPtr new_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key,
                        long serial) {
  CertPtr cert(X509_new());
  // The version field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Validity starts an hour in the past, so a small clock difference does not make the certificate
  // "not yet valid".
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The identifier is a hash of the public key, so X509_set_pubkey has to come first. The issuer
  // needs this extension as well, because "keyid:always" below copies the identifier from it.
  add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), signer, NID_subject_alt_name,
                  std::string("DNS:localhost,IP:127.0.0.1,DNS:") + build::service_host + ",DNS:" + build::update_host);
  }
  // Signing comes last because the signature covers all fields and extensions set above; a later
  // change would invalidate it.
  if (X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) == 0) fail("signing failed");
  return cert;
}

// One CA and one server certificate for the whole test process, the CA written to a file for
// clients that take a CA bundle path.
struct Certificates {
  // Members are initialised in declaration order: each key before its certificate, and the CA
  // before the server certificate it signs. Reordering them would read members not yet built.
  KeyPtr ca_key = new_key();
  CertPtr ca = new_certificate(ca_key.get(), "Corvala Test CA", nullptr, nullptr, 1);
  KeyPtr server_key = new_key();
  CertPtr server = new_certificate(server_key.get(), "corvala-test-service", ca.get(), ca_key.get(), 2);
  std::filesystem::path directory;
  std::string ca_file;

  Certificates() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvala-test-ca-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp failed");
    directory = pattern;
    ca_file = (directory / "ca.pem").string();
    FILE* out = std::fopen(ca_file.c_str(), "w");
    if (out == nullptr || PEM_write_X509(out, ca.get()) == 0) fail("cannot write the CA file");
    std::fclose(out);
  }
  ~Certificates() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

const Certificates& certificates() {
  // A local static is built on first use, once even when several threads arrive together, and its
  // folder is removed at normal process exit.
  static const Certificates made;
  return made;
}

std::string reason_for(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

std::vector<std::string> RecordedRequest::header_values(std::string_view name) const {
  return values_of(header_lines, name);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  auto values = header_values(name);
  if (values.empty()) return std::nullopt;
  return values.front();
}

ScriptedReply ScriptedReply::json(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.header_lines = {"Content-Type: application/json"};
  reply.body = std::move(body);
  return reply;
}

// Everything the acceptor and the workers use. They hold a plain pointer to it, so it must outlive
// them: the server's destructor joins them all before this object frees the context and closes the
// descriptors.
struct TlsTestServer::State {
  SSL_CTX* context = nullptr;
  int listener = -1;
  int wake_pipe[2] = {-1, -1};
  std::uint16_t port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<ScriptedReply> queue;
  std::function<ScriptedReply(const RecordedRequest&)> handler;
  std::vector<RecordedRequest> recorded;
  std::size_t connections = 0;
  std::size_t handshakes = 0;
  std::size_t closed = 0;
  std::vector<int> open_sockets;
  std::vector<std::thread> workers;

  ~State() {
    if (context != nullptr) SSL_CTX_free(context);
    if (listener >= 0) close(listener);
    for (int fd : wake_pipe) {
      if (fd >= 0) close(fd);
    }
  }

  // A queued reply is used up by one request, whichever connection it came on; the handler is
  // asked only when the queue is empty.
  ScriptedReply next_reply(const RecordedRequest& request) {
    std::function<ScriptedReply(const RecordedRequest&)> answer;
    {
      std::lock_guard lock(mutex);
      if (!queue.empty()) {
        ScriptedReply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
      }
      // The handler is copied under the lock and called after its release, so it may call
      // enqueue() or requests() itself without deadlock, and set_handler() can replace it
      // meanwhile.
      answer = handler;
    }
    if (answer) return answer(request);
    return ScriptedReply::json(404, R"({"error":"not scripted"})");
  }

  void accept_loop() {
    while (!stopping) {
      pollfd fds[2] = {{listener, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
      // There is no timeout, so an idle acceptor sleeps until a client connects or the destructor
      // writes to the wake pipe.
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0 || stopping) return;
      int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      // Every piece goes out when it is written, not when the peer's delayed ACK comes back.
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex);
      // Counted before the handshake: a client that rejects the certificate raises connections but
      // not handshakes. The number, the socket entry and the worker are added under one lock.
      const std::size_t number = ++connections;
      open_sockets.push_back(fd);
      workers.emplace_back([this, fd, number] { serve(fd, number); });
    }
  }

  void forget_socket(int fd) {
    std::lock_guard lock(mutex);
    std::erase(open_sockets, fd);
  }

  void count_closed() {
    {
      std::lock_guard lock(mutex);
      ++closed;
    }
    changed.notify_all();
  }

  // SSL_write takes an int length, so one call gets at most 1 << 20 bytes (1 MiB), and the loop
  // goes on with whatever is left.
  static bool write_all(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
      int written = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  // Reads one request; false when the connection ended or broke first.
  static bool read_request(SSL* ssl, std::string& buffer, RecordedRequest& request) {
    char chunk[16384];
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      int got = SSL_read(ssl, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    std::string_view head(buffer.data(), head_end);
    auto line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    auto first_space = request_line.find(' ');
    auto second_space = request_line.find(' ', first_space + 1);
    if (first_space == std::string_view::npos || second_space == std::string_view::npos) return false;
    request.method = std::string(request_line.substr(0, first_space));
    request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
    // Each round starts two bytes past the previous line break. For "GET /x HTTP/1.1" followed by
    // "Host: a", line_end is 15 and start is 17; no further break is found, so the rest of the
    // head becomes the last line.
    while (line_end != std::string_view::npos) {
      std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      request.header_lines.emplace_back(
          head.substr(start, line_end == std::string_view::npos ? line_end : line_end - start));
    }
    std::size_t length = 0;
    if (auto declared = values_of(request.header_lines, "Content-Length"); !declared.empty()) {
      length = std::stoul(declared.front());
    }
    // The 4 is the length of the blank-line separator. What stays in the buffer is body already
    // received, so the loop below reads only what is still lacking.
    buffer.erase(0, head_end + 4);
    while (buffer.size() < length) {
      int got = SSL_read(ssl, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
  }

  // Waits out a scripted pause, or less once the server is stopping: a reply held for far longer than
  // the client's limit does not hold the test's end.
  void pause(std::chrono::milliseconds length) {
    std::unique_lock lock(mutex);
    // The wait releases the mutex while it sleeps, so other connections go on. Notifications for
    // records or closed connections wake it too, but the predicate sends it back to sleep unless
    // the server is stopping.
    changed.wait_for(lock, length, [this] { return stopping.load(); });
  }

  // Sends the reply; false when the connection is to be closed afterwards.
  bool send_reply(SSL* ssl, const ScriptedReply& reply, const RecordedRequest& request) {
    pause(reply.delay_before_head);
    if (reply.drop_before_head) return false;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       (reply.reason.empty() ? reason_for(reply.status) : reply.reason) + "\r\n";
    for (const std::string& line : reply.header_lines) head += line + "\r\n";
    // The length is that of the full scripted body, even if less is sent. With a 10-byte body and
    // drop_after_body_bytes of 4, the head promises 10, 4 bytes follow and the connection ends.
    if (reply.add_content_length && values_of(reply.header_lines, "Content-Length").empty()) {
      head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    head += "\r\n";
    std::string_view body = reply.body;
    // A reply to HEAD keeps the Content-Length computed above but carries no body.
    if (request.method == "HEAD") body = {};
    const bool in_one_piece =
        reply.delay_before_body.count() == 0 && reply.body_piece == 0 && !reply.drop_after_body_bytes;
    // Without body pauses, pieces or a cut, head and body go to write_all as one string; emptying
    // body makes the loop below do nothing.
    if (in_one_piece) {
      head.append(body);
      body = {};
    }
    if (!write_all(ssl, head)) return false;
    pause(reply.delay_before_body);

    if (reply.drop_after_body_bytes) body = body.substr(0, std::min(body.size(), *reply.drop_after_body_bytes));
    const std::size_t piece = reply.body_piece == 0 ? std::max<std::size_t>(body.size(), 1) : reply.body_piece;
    std::size_t written = 0;
    // With 10 bytes and a piece size of 4, the parts are 4, 4 and 2 bytes; after_piece sees 4 and
    // then 8, and the break skips both hook and pause after the last part.
    while (!body.empty()) {
      std::string_view part = body.substr(0, piece);
      if (!write_all(ssl, part)) return false;
      body.remove_prefix(part.size());
      written += part.size();
      if (body.empty()) break;
      if (reply.after_piece) reply.after_piece(written);
      pause(reply.pause_between_pieces);
    }
    if (reply.drop_after_body_bytes || reply.close_after) return false;
    // HTTP/1.1 connections stay open by default, so only a request with "Connection: close" ends
    // this one here.
    auto connection = values_of(request.header_lines, "Connection");
    return connection.empty() || !common::equals_ignoring_ascii_case(connection.front(), "close");
  }

  void serve(int fd, std::size_t number) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    bool orderly = false;
    if (SSL_accept(ssl) == 1) {
      {
        std::lock_guard lock(mutex);
        ++handshakes;
      }
      std::string buffer;
      while (!stopping) {
        RecordedRequest request;
        request.connection = number;
        if (!read_request(ssl, buffer, request)) {
          // Only a failed read, the usual sign that the client has finished, leads to
          // close_notify; leaving through a scripted drop or close_after does not.
          orderly = true;
          break;
        }
        {
          std::lock_guard lock(mutex);
          recorded.push_back(request);
        }
        // Waiting tests are told as soon as the request is recorded, so wait_for_requests() can
        // return while its reply is still held back.
        changed.notify_all();
        ScriptedReply reply = next_reply(request);
        // Runs without the mutex, so a hook may block or call the server's methods.
        if (reply.hook) reply.hook(request);
        if (!send_reply(ssl, reply, request)) break;
      }
    }
    // A dropped connection ends without close_notify, as a crashed or cut-off server would.
    if (orderly) SSL_shutdown(ssl);
    SSL_free(ssl);
    // The socket leaves the list before it is closed. The system may reuse a closed descriptor
    // number at once, and the destructor would then shut down an unrelated file or socket.
    forget_socket(fd);
    // SSL_set_fd leaves ownership of the descriptor with the caller, so SSL_free does not close
    // it.
    close(fd);
    // Counted last, so a test that sees the new count knows the descriptor is already closed.
    count_closed();
  }
};

TlsTestServer::TlsTestServer() : state_(std::make_unique<State>()) {
  // A client that goes away mid-reply must not kill the test process.
  std::signal(SIGPIPE, SIG_IGN);
  // Made before any thread starts. The context takes its own references to the certificate and
  // key, so several servers can use the same pair.
  const Certificates& certs = certificates();
  state_->context = SSL_CTX_new(TLS_server_method());
  if (state_->context == nullptr || SSL_CTX_use_certificate(state_->context, certs.server.get()) != 1 ||
      SSL_CTX_use_PrivateKey(state_->context, certs.server_key.get()) != 1) {
    fail("cannot set up the TLS context");
  }

  state_->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(state_->listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays zero, which lets the system choose a free one; getsockname then writes the
  // chosen port back into address. Servers can thus run side by side.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(state_->listener, 64) != 0 ||
      getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(state_->wake_pipe, O_CLOEXEC) != 0) {
    fail("cannot listen on 127.0.0.1");
  }
  state_->port = ntohs(address.sin_port);
  // Started last, when the context, listener and pipe are all ready for it.
  state_->acceptor = std::thread([state = state_.get()] { state->accept_loop(); });
}

TlsTestServer::~TlsTestServer() {
  {
    std::lock_guard lock(state_->mutex);
    // Set under the mutex although it is atomic: a worker that has just checked the flag in
    // pause() is then either already waiting or will see the new value, and cannot miss the
    // notification.
    state_->stopping = true;
  }
  state_->changed.notify_all();
  [[maybe_unused]] auto ignored = write(state_->wake_pipe[1], "x", 1);
  // After this join no new worker or socket can appear, so the lists read below are complete.
  state_->acceptor.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(state_->mutex);
    // Shutting a socket down wakes a worker blocked in a read, write or handshake on it. The
    // worker still closes the descriptor itself.
    for (int fd : state_->open_sockets) shutdown(fd, SHUT_RDWR);
    workers.swap(state_->workers);
  }
  // Joined without the mutex, because each ending worker needs it in forget_socket() and
  // count_closed().
  for (std::thread& worker : workers) worker.join();
}

std::uint16_t TlsTestServer::port() const { return state_->port; }

const std::string& TlsTestServer::ca_file() { return certificates().ca_file; }

common::TransportSettings TlsTestServer::transport(const std::string& host) const {
  return {ca_file(), {{host, 443, "127.0.0.1", state_->port}}};
}

common::TransportSettings TlsTestServer::transport() const { return transport(build::service_host); }

std::string TlsTestServer::service_url(std::string_view target) {
  return std::string("https://") + build::service_host + std::string(target);
}

std::string TlsTestServer::local_url(std::string_view target) const {
  return "https://localhost:" + std::to_string(state_->port) + std::string(target);
}

void TlsTestServer::enqueue(ScriptedReply reply) {
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(std::move(reply));
}

void TlsTestServer::set_handler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
  std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

std::vector<RecordedRequest> TlsTestServer::requests() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy, so the caller can inspect it while workers keep recording.
  return state_->recorded;
}

std::size_t TlsTestServer::request_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->recorded.size();
}

std::size_t TlsTestServer::connection_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->connections;
}

std::size_t TlsTestServer::handshake_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->handshakes;
}

bool TlsTestServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // The count is a total since the server started, not since this call; if it is already reached,
  // the wait returns true at once.
  return state_->changed.wait_for(lock, timeout, [&] { return state_->recorded.size() >= count; });
}

bool TlsTestServer::wait_for_closed_connections(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // Connections whose handshake failed count as well, since serve() reaches count_closed() on that
  // path too.
  return state_->changed.wait_for(lock, timeout, [&] { return state_->closed >= count; });
}

}  // namespace corvala::test

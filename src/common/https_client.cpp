#include "common/https_client.h"

#include "common/ascii_text.h"
#include "common/response_head_reader.h"
#include "common/secure_zero.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace corvala::common {
namespace {

// libcurl copies each field into the list, the Cookie field with the login token among them.
struct CurlListDeleter {
  void operator()(curl_slist* list) const {
    for (curl_slist* item = list; item != nullptr; item = item->next) secure_zero(item->data, std::strlen(item->data));
    curl_slist_free_all(list);
  }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlShareCleanup {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using CurlShare = std::unique_ptr<CURLSH, CurlShareCleanup>;

bool append(CurlList& list, const char* item) {
  curl_slist* grown = curl_slist_append(list.get(), item);
  if (grown == nullptr) return false;
  list.release();
  list.reset(grown);
  return true;
}

bool has_header(const std::vector<std::string>& headers, std::string_view name) {
  return std::ranges::any_of(headers, [&](const std::string& line) {
    auto colon = line.find(':');
    return colon != std::string::npos &&
           equals_ignoring_ascii_case(trim_spaces_and_tabs(std::string_view(line).substr(0, colon)), name);
  });
}

// The transfer's own copy, as the caller keeps its request. The secrets are copied on purpose; each copy
// is zeroed with its owner.
HttpsRequest copy_of(const HttpsRequest& request) {
  auto secret_copy = [](const std::optional<SecretText>& text) {
    return text ? std::optional<SecretText>(text->clone()) : std::nullopt;
  };
  return {.method = request.method,
          .url = request.url,
          .headers = request.headers,
          .cookie = secret_copy(request.cookie),
          .body = secret_copy(request.body),
          .total_limit = request.total_limit,
          .stall_limit = request.stall_limit,
          .max_body = request.max_body,
          .on_head = request.on_head,
          .on_body = request.on_body};
}

// The body is handed out through a reader that cannot rewind once it has given bytes away:
// libcurl would otherwise send a request again by itself when a reused connection dies, and
// the service may already have acted on the first copy.
struct BodyReader {
  std::string_view rest;
  bool started = false;
};

// One transfer from its start to its completion: the request, what libcurl is given for it and
// what comes back. Lives on the heap, as libcurl keeps pointers to its members.
struct Transfer {
  Transfer(HttpsRequest r, HttpsClient::Completion d) : request(std::move(r)), done(std::move(d)) {
    if (request.body) body_reader.rest = request.body->view();
  }
  HttpsRequest request;
  HttpsClient::Completion done;
  CurlEasy handle;
  CurlList headers;
  BodyReader body_reader;
  char error_buffer[CURL_ERROR_SIZE] = {};
  ResponseHead head;
  bool head_complete = false;
  bool too_large = false;
  bool stopped = false;
  std::size_t received = 0;
  std::string body;
};

size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (transfer.head_complete) return length;  // trailers after the body are not part of the head
  if (read_head_line(transfer.head, std::string_view(data, length)) == HeadLine::taken) return length;
  transfer.head_complete = true;
  if (transfer.request.on_head && !transfer.request.on_head(transfer.head)) {
    transfer.stopped = true;
    return 0;
  }
  return length;
}

size_t read_body(char* buffer, size_t size, size_t count, void* user) {
  auto& reader = *static_cast<BodyReader*>(user);
  const size_t length = std::min(size * count, reader.rest.size());
  std::copy_n(reader.rest.data(), length, buffer);
  reader.rest.remove_prefix(length);
  reader.started = true;
  return length;
}

int seek_body(void* user, curl_off_t offset, int origin) {
  auto& reader = *static_cast<BodyReader*>(user);
  return (!reader.started && offset == 0 && origin == SEEK_SET) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
}

size_t on_body_data(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (length > transfer.request.max_body - transfer.received) {
    transfer.too_large = true;
    return 0;
  }
  transfer.received += length;
  if (transfer.request.on_body) {
    if (!transfer.request.on_body(std::string_view(data, length))) {
      transfer.stopped = true;
      return 0;
    }
    return length;
  }
  transfer.body.append(data, length);
  return length;
}

struct CurlMultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiCleanup>;

using Outcome = std::expected<HttpsResponse, HttpsFailure>;

// Connections kept open for reuse once their transfer is done; the oldest idle one goes first.
constexpr long max_idle_connections = 8;
// The longest the network thread sleeps when libcurl asks for no earlier wake-up. Nothing else needs it
// awake: libcurl's own timers (time limits, connecting) shorten the wait, and a queued transfer or the
// client's end wakes it at once, so an idle application does not wake once a second for nothing.
constexpr int longest_wait_ms = 60'000;

std::string curl_text(CURLcode code, const char* buffer) {
  return buffer[0] != '\0' ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

Outcome failure_of(std::string detail) {
  return std::unexpected(HttpsFailure{HttpsError::no_reply, false, std::move(detail), {}});
}

Outcome outcome_of(Transfer& transfer, CURLcode rc) {
  if (rc == CURLE_OK && transfer.head_complete) {
    return HttpsResponse{std::move(transfer.head), std::move(transfer.body)};
  }
  HttpsFailure failure;
  failure.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
  failure.detail = rc == CURLE_OK ? "no reply head" : curl_text(rc, transfer.error_buffer);
  if (transfer.too_large) {
    failure.error = HttpsError::body_too_large;
  } else if (transfer.stopped) {
    failure.error = HttpsError::stopped;
  } else if (transfer.head_complete) {
    failure.error = HttpsError::body_interrupted;
  } else {
    failure.error = HttpsError::no_reply;
  }
  if (transfer.head_complete || transfer.stopped) failure.head = std::move(transfer.head);
  return std::unexpected(std::move(failure));
}

}  // namespace

// Every transfer runs on one network thread, on one libcurl multi handle: a request in flight holds
// no thread of its own, and the multi handle's connection cache keeps a connection open after its
// transfer, so the next request to the same host reuses it (a new TLS handshake only when the
// server has closed it). Other threads only queue transfers and wake the network thread.
struct HttpsClient::State {
  // Declared in the order they may be released: the transfers before the multi handle they ran
  // on, the multi handle (with its cached connections) before the share its handles used.
  TransportSettings settings;
  TimeLimits limits;
  CurlList connect_to;
  CurlShare share;  // DNS results and TLS sessions, for every transfer
  CurlMulti multi;

  std::mutex lock;  // guards `arriving` and `stopping`
  std::vector<std::unique_ptr<Transfer>> arriving;
  bool stopping = false;

  // Network thread only.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;

  void run();
  void begin(std::unique_ptr<Transfer> transfer);
  bool configure(Transfer& transfer) const;
  void finish(CURL* handle, CURLcode rc);
};

bool HttpsClient::State::configure(Transfer& transfer) const {
  const HttpsRequest& request = transfer.request;
  bool headers_ok = true;
  for (const std::string& header : request.headers) {
    headers_ok = headers_ok && append(transfer.headers, header.c_str());
  }
  if (request.cookie) {
    SecretText field("Cookie: ");
    field.append(request.cookie->view());
    headers_ok = headers_ok && append(transfer.headers, field.c_str());
  }
  if (request.body) {
    // Never wait for a "100 Continue" that the server may not send.
    headers_ok = headers_ok && append(transfer.headers, "Expect:");
  }
  if (request.method == "POST" && !has_header(request.headers, "Content-Type")) {
    headers_ok = headers_ok && append(transfer.headers, "Content-Type:");
  }
  if (!headers_ok) return false;

  CURL* handle = transfer.handle.get();
  const auto total = request.total_limit.value_or(limits.total);
  curl_easy_setopt(handle, CURLOPT_PRIVATE, &transfer);
  curl_easy_setopt(handle, CURLOPT_SHARE, share.get());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.error_buffer);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  if (request.stall_limit) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_limit->count()));
  }
  if (!settings.ca_file.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);  // the given bundle only, not the system directory too
  }
  if (connect_to) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to.get());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, transfer.headers.get());
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header_line);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body_data);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

  if (request.body) {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(handle, CURLOPT_READDATA, &transfer.body_reader);
    curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, seek_body);
    curl_easy_setopt(handle, CURLOPT_SEEKDATA, &transfer.body_reader);
    if (request.method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "GET") {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
  } else if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  return true;
}

void HttpsClient::State::begin(std::unique_ptr<Transfer> transfer) {
  transfer->handle.reset(curl_easy_init());
  if (!transfer->handle) return transfer->done(failure_of("curl_easy_init failed"));
  if (!configure(*transfer)) return transfer->done(failure_of("out of memory"));
  CURL* handle = transfer->handle.get();
  if (CURLMcode rc = curl_multi_add_handle(multi.get(), handle); rc != CURLM_OK) {
    return transfer->done(failure_of(curl_multi_strerror(rc)));
  }
  running.emplace(handle, std::move(transfer));
}

void HttpsClient::State::finish(CURL* handle, CURLcode rc) {
  auto found = running.find(handle);
  if (found == running.end()) return;
  std::unique_ptr<Transfer> transfer = std::move(found->second);
  running.erase(found);
  curl_multi_remove_handle(multi.get(), handle);
  Outcome outcome = outcome_of(*transfer, rc);
  // The request's callbacks may refer to a caller that stops waiting once it has the outcome.
  HttpsClient::Completion done = std::move(transfer->done);
  transfer.reset();
  done(std::move(outcome));
}

void HttpsClient::State::run() {
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> arrived;
    bool stop = false;
    {
      std::lock_guard guard(lock);
      arrived.swap(arriving);
      stop = stopping;
    }
    if (stop) {
      // The client is gone: whoever still waits for a transfer is told it failed.
      for (auto& transfer : arrived) transfer->done(failure_of("the client was closed"));
      while (!running.empty()) finish(running.begin()->first, CURLE_ABORTED_BY_CALLBACK);
      return;
    }
    for (auto& transfer : arrived) begin(std::move(transfer));

    int active = 0;
    curl_multi_perform(multi.get(), &active);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
    // Sleeps until a socket is ready, a time limit is due or another thread queues a transfer.
    curl_multi_poll(multi.get(), nullptr, 0, longest_wait_ms, nullptr);
  }
}

std::expected<std::shared_ptr<HttpsClient>, std::string> HttpsClient::create(TransportSettings settings,
                                                                             TimeLimits limits) {
  static std::once_flag global_once;
  static CURLcode global_result = CURLE_OK;
  std::call_once(global_once, [] { global_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_result != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(global_result)));

  auto state = std::make_shared<State>();
  for (const HostMapping& mapping : settings.host_mappings) {
    std::string entry = mapping.host + ":" + std::to_string(mapping.port) + ":" + mapping.address + ":" +
                        std::to_string(mapping.address_port);
    if (!append(state->connect_to, entry.c_str())) return std::unexpected(std::string("out of memory"));
  }
  state->settings = std::move(settings);
  state->limits = limits;
  // Only the network thread uses the share, so it needs no locks.
  state->share.reset(curl_share_init());
  if (!state->share) return std::unexpected(std::string("curl_share_init failed"));
  for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (CURLSHcode rc = curl_share_setopt(state->share.get(), CURLSHOPT_SHARE, data); rc != CURLSHE_OK) {
      return std::unexpected(std::string(curl_share_strerror(rc)));
    }
  }
  state->multi.reset(curl_multi_init());
  if (!state->multi) return std::unexpected(std::string("curl_multi_init failed"));
  curl_multi_setopt(state->multi.get(), CURLMOPT_MAXCONNECTS, max_idle_connections);
  return std::shared_ptr<HttpsClient>(new HttpsClient(std::move(state), limits));
}

// The network thread shares the state, so a client released on that thread (by the last holder
// of a completion) leaves the thread to end on its own.
HttpsClient::HttpsClient(std::shared_ptr<State> state, TimeLimits limits)
    : state_(std::move(state)), limits_(limits), network_thread_([state = state_] { state->run(); }) {}

HttpsClient::~HttpsClient() {
  {
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
  }
  curl_multi_wakeup(state_->multi.get());
  if (network_thread_.get_id() == std::this_thread::get_id()) {
    network_thread_.detach();
  } else {
    network_thread_.join();
  }
}

void HttpsClient::start(HttpsRequest request, Completion done) const {
  auto transfer = std::make_unique<Transfer>(std::move(request), std::move(done));
  {
    std::lock_guard guard(state_->lock);
    if (!state_->stopping) {
      state_->arriving.push_back(std::move(transfer));
    }
  }
  if (transfer) return transfer->done(failure_of("the client was closed"));
  curl_multi_wakeup(state_->multi.get());
}

std::expected<HttpsResponse, HttpsFailure> HttpsClient::send(const HttpsRequest& request) const {
  // The network thread cannot wait for itself.
  if (network_thread_.get_id() == std::this_thread::get_id()) return failure_of("send called on the network thread");
  // Shared with the completion, which may still be finishing when this thread has its outcome.
  auto outcome = std::make_shared<std::promise<Outcome>>();
  std::future<Outcome> ready = outcome->get_future();
  start(copy_of(request), [outcome](Outcome value) { outcome->set_value(std::move(value)); });
  return ready.get();
}

}  // namespace corvala::common

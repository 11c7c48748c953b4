#include "common/https_client.h"

#include "common/ascii_text.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

namespace corvala::common {
namespace {

struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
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

bool append(CurlList& list, const std::string& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.c_str());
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

// What one transfer collects while libcurl runs it.
struct Transfer {
  explicit Transfer(const HttpsRequest& r) : request(r) {}
  const HttpsRequest& request;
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
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (transfer.head_complete) return length;  // trailers after the body are not part of the head

  if (line.starts_with("HTTP/")) {
    // A new status line: an interim 1xx head before it is forgotten.
    transfer.head = {};
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      long status = 0;
      for (char c : line.substr(space + 1, 3)) {
        if (c < '0' || c > '9') break;
        status = status * 10 + (c - '0');
      }
      transfer.head.status = status;
    }
    return length;
  }
  if (line.empty()) {
    if (transfer.head.status >= 100 && transfer.head.status < 200) return length;
    transfer.head_complete = true;
    if (transfer.request.on_head && !transfer.request.on_head(transfer.head)) {
      transfer.stopped = true;
      return 0;
    }
    return length;
  }
  transfer.head.header_lines.emplace_back(line);
  return length;
}

// The body is handed out through a reader that cannot rewind once it has given bytes away:
// libcurl would otherwise send a request again by itself when a reused connection dies, and
// the service may already have acted on the first copy.
struct BodyReader {
  std::string_view rest;
  bool started = false;
};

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

}  // namespace

std::vector<std::string> ResponseHead::header_values(std::string_view name) const {
  std::vector<std::string> values;
  for (const std::string& line : header_lines) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string_view view(line);
    if (equals_ignoring_ascii_case(trim_spaces_and_tabs(view.substr(0, colon)), name)) {
      values.emplace_back(trim_spaces_and_tabs(view.substr(colon + 1)));
    }
  }
  return values;
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
  auto values = header_values(name);
  if (values.empty()) return std::nullopt;
  return std::move(values.front());
}

// Connections live inside easy handles: a handle is used by one thread at a time and goes back
// to the pool afterwards with its open connections, so the next request reuses them. DNS results
// and TLS sessions are shared between handles under locks.
struct HttpsClient::State {
  // Declared in the order they may be released: the idle handles before the share they use, the
  // share before the locks its clean-up takes.
  TransportSettings settings;
  CurlList connect_to;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
  CurlShare share;
  std::mutex pool_lock;
  std::vector<CurlEasy> idle;

  static constexpr std::size_t max_idle = 8;

  CurlEasy take() {
    {
      std::lock_guard lock(pool_lock);
      if (!idle.empty()) {
        CurlEasy handle = std::move(idle.back());
        idle.pop_back();
        return handle;
      }
    }
    return CurlEasy(curl_easy_init());
  }

  void give_back(CurlEasy handle) {
    std::lock_guard lock(pool_lock);
    if (idle.size() < max_idle) idle.push_back(std::move(handle));
  }
};

namespace {

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user)->at(data).lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user)->at(data).unlock();
}

std::string curl_text(CURLcode code, const char* buffer) {
  return buffer[0] != '\0' ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

std::expected<std::shared_ptr<HttpsClient>, std::string> HttpsClient::create(TransportSettings settings,
                                                                             TimeLimits limits) {
  static std::once_flag global_once;
  static CURLcode global_result = CURLE_OK;
  std::call_once(global_once, [] { global_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_result != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(global_result)));

  auto state = std::make_unique<State>();
  for (const HostMapping& mapping : settings.host_mappings) {
    std::string entry = mapping.host + ":" + std::to_string(mapping.port) + ":" + mapping.address + ":" +
                        std::to_string(mapping.address_port);
    if (!append(state->connect_to, entry)) return std::unexpected(std::string("out of memory"));
  }
  state->settings = std::move(settings);
  state->share.reset(curl_share_init());
  if (!state->share) return std::unexpected(std::string("curl_share_init failed"));
  for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (CURLSHcode rc = curl_share_setopt(state->share.get(), CURLSHOPT_SHARE, data); rc != CURLSHE_OK) {
      return std::unexpected(std::string(curl_share_strerror(rc)));
    }
  }
  curl_share_setopt(state->share.get(), CURLSHOPT_LOCKFUNC, lock_share);
  curl_share_setopt(state->share.get(), CURLSHOPT_UNLOCKFUNC, unlock_share);
  curl_share_setopt(state->share.get(), CURLSHOPT_USERDATA, &state->share_locks);
  return std::shared_ptr<HttpsClient>(new HttpsClient(std::move(state), limits));
}

HttpsClient::HttpsClient(std::unique_ptr<State> state, TimeLimits limits) : state_(std::move(state)), limits_(limits) {}

HttpsClient::~HttpsClient() = default;

std::expected<HttpsResponse, HttpsFailure> HttpsClient::send(const HttpsRequest& request) const {
  CurlEasy handle = state_->take();
  if (!handle) return std::unexpected(HttpsFailure{HttpsError::no_reply, false, "curl_easy_init failed", {}});
  Transfer transfer(request);
  BodyReader body_reader{request.body ? std::string_view(*request.body) : std::string_view()};
  CurlList headers;
  bool headers_ok = true;
  for (const std::string& header : request.headers) headers_ok = headers_ok && append(headers, header);
  if (request.body) {
    // Never wait for a "100 Continue" that the server may not send.
    headers_ok = headers_ok && append(headers, "Expect:");
  }
  if (request.method == "POST" && !has_header(request.headers, "Content-Type")) {
    headers_ok = headers_ok && append(headers, "Content-Type:");
  }
  if (!headers_ok) {
    state_->give_back(std::move(handle));  // still at its defaults: nothing was set yet
    return std::unexpected(HttpsFailure{HttpsError::no_reply, false, "out of memory", {}});
  }

  char error_buffer[CURL_ERROR_SIZE] = {};
  const auto total = request.total_limit.value_or(limits_.total);
  curl_easy_setopt(handle.get(), CURLOPT_SHARE, state_->share.get());
  curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle.get(), CURLOPT_NOPROXY, "*");
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  curl_easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
  if (request.stall_limit) {
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_limit->count()));
  }
  if (!state_->settings.ca_file.empty()) {
    curl_easy_setopt(handle.get(), CURLOPT_CAINFO, state_->settings.ca_file.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_CAPATH, nullptr);  // the given bundle only, not the system directory too
  }
  if (state_->connect_to) curl_easy_setopt(handle.get(), CURLOPT_CONNECT_TO, state_->connect_to.get());
  curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, on_header_line);
  curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, on_body_data);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &transfer);

  if (request.body) {
    curl_easy_setopt(handle.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(handle.get(), CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(handle.get(), CURLOPT_READDATA, &body_reader);
    curl_easy_setopt(handle.get(), CURLOPT_SEEKFUNCTION, seek_body);
    curl_easy_setopt(handle.get(), CURLOPT_SEEKDATA, &body_reader);
    if (request.method != "POST") curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "GET") {
    curl_easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
  } else if (request.method == "HEAD") {
    curl_easy_setopt(handle.get(), CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode rc = curl_easy_perform(handle.get());
  // Forget every option that points into this frame; the open connections stay with the handle.
  curl_easy_reset(handle.get());
  state_->give_back(std::move(handle));

  if (rc == CURLE_OK && transfer.head_complete) {
    return HttpsResponse{std::move(transfer.head), std::move(transfer.body)};
  }
  HttpsFailure failure;
  failure.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
  failure.detail = rc == CURLE_OK ? "no reply head" : curl_text(rc, error_buffer);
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

}  // namespace corvala::common

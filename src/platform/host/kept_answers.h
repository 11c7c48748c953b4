#pragma once
// The large answers waiting to be read by the page, with their bounds: how much they may hold at once,
// and how long one may sit without a piece being read; and whose they are: the page load that asked
// for them, let go with it. Time is given by the caller; no timers here.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "backend/native_response.h"
#include "platform/glib_ptr.h"

namespace corvala::host {

// At most this many bytes of answers are kept unread at once.
inline constexpr std::size_t kept_answers_limit = std::size_t{64} << 20;

// An answer is read a piece of at most this many bytes per request: the body of one request reaches
// the page as a queue of messages that every other reply to the page waits behind.
inline constexpr std::size_t answer_piece_size = 1 << 18;

// How long an answer waits for its next piece to be read before it is released (a page reloaded
// mid-call never reads it). A slow page still reading is not cut off: each piece starts the count again.
inline constexpr std::chrono::seconds answer_idle_lifetime{60};

inline constexpr const char* too_many_unread_answers_text = "尚未读取的结果过多，请等待已打开的结果显示后再试";

// The failure of an answer for a page load that is gone; nobody is left to read it.
inline constexpr const char* page_load_gone_text = "the page that asked is gone";

// One load of the page, counted from the first: an answer is kept for the load that asked for it.
using PageLoad = std::uint64_t;

// An answer of a command: its JSON text, or a service reply. A small one reaches the page as its
// text; a large one is kept here as bytes: a text's, or a reply's body as it came (its answer form
// would be some 3.6 bytes per body byte, each written and then read back as a number), its status and
// content type told apart in the marker.
using KeptAnswer = std::variant<std::string, backend::NativeResponse>;

// The answer's text: a reply is written now.
std::string text_of(KeptAnswer answer);

// The length of that text, counted without writing a reply.
std::size_t text_size_of(const KeptAnswer& answer);

// What the page reads of the answer when it is handed off: a text's bytes, a reply's body.
std::string handed_off_bytes(KeptAnswer answer);

class KeptAnswers {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // Keeps the answer's bytes for the page load that asked for it under a new token (32 random bytes,
  // base64url) and returns the token; fails with the text to show when it would take the kept answers
  // beyond the limit, and with `page_load_gone_text` when that load is no longer the current one: an
  // answer that comes after its page went would otherwise hold room until its lifetime ends. Nothing
  // kept is dropped.
  std::expected<std::string, std::string> keep(std::string bytes, PageLoad asked_by, Time now);

  // The next piece under the token: a slice of its bytes, without a copy. The answer is forgotten once
  // its last piece is out. Null when the token is unknown or used up.
  GBytesPtr take_piece(std::string_view token, Time now);

  // Forgets the answer under the token at once, read or not (the page holds its value already);
  // false when the token is unknown or used up.
  bool release(std::string_view token);

  // Releases the answers whose last piece was read (or which were kept) a lifetime or more before `now`.
  void release_idle(Time now);
  // The page now showing is a new load: every answer kept for the one before is released, and answers
  // still to come for it are refused.
  void begin_page_load();
  PageLoad current_page_load() const { return current_load_; }
  bool empty() const { return answers_.empty(); }

  // Bytes held by the kept answers, as counted against the limit.
  std::size_t held() const { return held_; }

 private:
  struct Answer {
    GBytesPtr bytes;
    std::size_t served = 0;  // bytes already read
    Time last_read;
  };
  using Answers = std::unordered_map<std::string, Answer>;
  void forget(Answers::iterator kept);

  Answers answers_;
  std::size_t held_ = 0;  // bytes of all kept answers, read pieces included: they stay in memory
  PageLoad current_load_ = 0;
};

}  // namespace corvala::host

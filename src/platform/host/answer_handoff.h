#pragma once
// Large command answers handed to the page outside the script-message reply. The reply carries a
// string in one block on each side (some 30 MB for an 8 MiB body, seconds of the main thread), so an
// answer above a threshold is kept here under a one-time token instead, and the top frame's bridge
// reads it in pieces from the "ipc:" scheme, the one place besides the IPC origin that the page's
// content policy lets it connect to. Main thread only.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "platform/host/kept_answers.h"

namespace corvala::host {

// Answers of at least this many bytes of text are handed over by token.
inline constexpr std::size_t answer_handoff_threshold = 1 << 20;

// Serves the kept answers on the context to the application origin: each request under a token answers
// the next piece, and the token is forgotten after the last one; an unknown or used-up token is not
// found. Registering the same context again changes nothing.
void serve_handed_off_answers(WebKitWebContext* context);

// Where answers are read from: this address followed by the token.
std::string handed_off_answer_address();

// Where the page lets an answer go unread, freeing it at once: this address followed by the token. The
// request answers no content, or not found for an unknown or used-up token.
std::string released_answer_address();

// What the page is told of a handed-off answer: how many bytes it reads, the digest that an unchanged
// one is known by (BLAKE2b, 32 bytes, base64url), and for a reply its answer form's head (status and
// content type) as the text the page completes with "]}": the pieces it reads are the reply's body.
struct HandedOffMarks {
  std::size_t size = 0;
  std::string digest;
  std::optional<std::string> reply_head;
};

// For an answer whose text would be large enough to be handed off, its marks; nothing for a smaller
// one. A text's digest is of the text; a reply's is of its answer form's head and its body, and its
// text is not written (a poll of an unchanged result costs a hash of the body and no text). The two
// kinds are hashed apart, so no text shares a digest with a reply. Hashing megabytes takes a while:
// call it where the answer is made, not on the main thread.
std::optional<HandedOffMarks> handed_off_marks(const KeptAnswer& answer);

// The page load now showing; a call is answered to the load it came from.
PageLoad current_page_load();

// Keeps the answer's bytes (`handed_off_bytes`) for the page load that asked for it under a new token
// and returns the token, or the failure: too much waiting to be read already, or that load is gone
// (see kept_answers.h).
std::expected<std::string, std::string> hand_off_answer(std::string bytes, PageLoad asked_by);

// A new page load replaced the one before: what was kept for that one is released, and what is still
// to come for it is not kept.
void begin_page_load();

}  // namespace corvala::host

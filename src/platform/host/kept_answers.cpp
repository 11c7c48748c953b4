/*
 * Holds command answers in memory under random tokens until the page has read them piece by piece.
 * keep admits an answer and returns its token, take_piece serves the next stretch and drops the
 * entry with the last one, and release, release_idle and begin_page_load drop entries earlier.
 * held_ must equal the summed sizes of the entries, so whatever removes one also lowers it.
 */
#include "platform/host/kept_answers.h"

#include <algorithm>
#include <utility>

#include "common/tokens.h"

namespace corvala::host {

std::string text_of(KeptAnswer answer) {
  if (auto* text = std::get_if<std::string>(&answer)) return std::move(*text);
  return backend::serialize_native_response(std::get<backend::NativeResponse>(answer));
}

std::size_t text_size_of(const KeptAnswer& answer) {
  if (const auto* text = std::get_if<std::string>(&answer)) return text->size();
  return backend::native_response_text_size(std::get<backend::NativeResponse>(answer));
}

std::string handed_off_bytes(KeptAnswer answer) {
  if (auto* text = std::get_if<std::string>(&answer)) return std::move(*text);
  return std::move(std::get<backend::NativeResponse>(answer).bytes);
}

std::expected<std::string, std::string> KeptAnswers::keep(std::string bytes, PageLoad asked_by, Time now) {
  if (asked_by != current_load_) return std::unexpected(page_load_gone_text);
  const std::size_t size = bytes.size();
  // Subtracting cannot wrap because held_ never exceeds the limit, whereas held_ + size might.
  if (size > kept_answers_limit - held_) return std::unexpected(too_many_unread_answers_text);
  held_ += size;
  std::string token = common::new_random_token();
  answers_.insert_or_assign(token, Answer{.bytes = bytes_owning(std::move(bytes)), .served = 0, .last_read = now});
  return token;
}

GBytesPtr KeptAnswers::take_piece(std::string_view token, Time now) {
  auto kept = answers_.find(std::string(token));
  if (kept == answers_.end()) return nullptr;
  Answer& answer = kept->second;
  const std::size_t size = g_bytes_get_size(answer.bytes.get());
  const std::size_t length = std::min(answer_piece_size, size - answer.served);
  // The piece references the same memory, so it outlives forget below. An answer of two and a half
  // pieces takes three calls; an empty one yields one empty piece.
  GBytesPtr piece(g_bytes_new_from_bytes(answer.bytes.get(), answer.served, length));
  answer.served += length;
  answer.last_read = now;
  if (answer.served == size) forget(kept);
  return piece;
}

bool KeptAnswers::release(std::string_view token) {
  auto kept = answers_.find(std::string(token));
  if (kept == answers_.end()) return false;
  forget(kept);
  return true;
}

void KeptAnswers::forget(Answers::iterator kept) {
  held_ -= g_bytes_get_size(kept->second.bytes.get());
  answers_.erase(kept);
}

void KeptAnswers::release_idle(Time now) {
  // Calling forget here would erase from the map during erase_if's own walk, so held_ is lowered
  // by hand.
  std::erase_if(answers_, [&](const auto& entry) {
    const Answer& answer = entry.second;
    if (now - answer.last_read < answer_idle_lifetime) return false;
    held_ -= g_bytes_get_size(answer.bytes.get());
    return true;
  });
}

void KeptAnswers::begin_page_load() {
  answers_.clear();
  held_ = 0;
  // Answers still being made for the previous page now fail the comparison in keep.
  ++current_load_;
}

}  // namespace corvala::host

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

std::size_t KeptAnswers::held_by(const Answer& answer) {
  if (const auto* text = std::get_if<GBytesPtr>(&answer.content)) return g_bytes_get_size(text->get());
  return std::get<backend::NativeResponse>(answer.content).bytes.size();
}

std::expected<std::string, std::string> KeptAnswers::keep(KeptAnswer answer, Time now) {
  Answer kept{.content = {}, .served = 0, .last_read = now};
  if (auto* text = std::get_if<std::string>(&answer)) {
    kept.content = bytes_owning(std::move(*text));
  } else {
    kept.content = std::get<backend::NativeResponse>(std::move(answer));
  }
  const std::size_t size = held_by(kept);
  if (size > kept_answers_limit - std::min(held_, kept_answers_limit)) {
    return std::unexpected(too_many_unread_answers_text);
  }
  held_ += size;
  std::string token = common::new_random_token();
  answers_.insert_or_assign(token, std::move(kept));
  return token;
}

GBytes* KeptAnswers::written_text(Answer& answer) {
  if (const auto* reply = std::get_if<backend::NativeResponse>(&answer.content)) {
    held_ -= held_by(answer);
    answer.content = bytes_owning(backend::serialize_native_response(*reply));
    held_ += held_by(answer);
    ++replies_written_;
  }
  return std::get<GBytesPtr>(answer.content).get();
}

GBytesPtr KeptAnswers::take_piece(std::string_view token, Time now) {
  auto kept = answers_.find(std::string(token));
  if (kept == answers_.end()) return nullptr;
  Answer& answer = kept->second;
  GBytes* text = written_text(answer);
  const std::size_t size = g_bytes_get_size(text);
  const std::size_t length = std::min(answer_piece_size, size - answer.served);
  GBytesPtr piece(g_bytes_new_from_bytes(text, answer.served, length));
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
  held_ -= held_by(kept->second);
  answers_.erase(kept);
}

void KeptAnswers::release_idle(Time now) {
  std::erase_if(answers_, [&](const auto& entry) {
    const Answer& answer = entry.second;
    if (now - answer.last_read < answer_idle_lifetime) return false;
    held_ -= held_by(answer);
    return true;
  });
}

void KeptAnswers::release_all() {
  answers_.clear();
  held_ = 0;
}

}  // namespace corvala::host

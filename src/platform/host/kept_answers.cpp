#include "platform/host/kept_answers.h"

#include <algorithm>
#include <utility>

#include "common/tokens.h"

namespace corvala::host {

std::expected<std::string, std::string> KeptAnswers::keep(std::string text, Time now) {
  if (text.size() > kept_answers_limit - held_) return std::unexpected(too_many_unread_answers_text);
  held_ += text.size();
  std::string token = common::new_random_token();
  answers_.insert_or_assign(token, Answer{bytes_owning(std::move(text)), 0, now});
  return token;
}

GBytesPtr KeptAnswers::take_piece(std::string_view token, Time now) {
  auto kept = answers_.find(std::string(token));
  if (kept == answers_.end()) return nullptr;
  Answer& answer = kept->second;
  const std::size_t size = g_bytes_get_size(answer.text.get());
  const std::size_t length = std::min(answer_piece_size, size - answer.served);
  GBytesPtr piece(g_bytes_new_from_bytes(answer.text.get(), answer.served, length));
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
  held_ -= g_bytes_get_size(kept->second.text.get());
  answers_.erase(kept);
}

void KeptAnswers::release_idle(Time now) {
  std::erase_if(answers_, [&](const auto& entry) {
    const Answer& answer = entry.second;
    if (now - answer.last_read < answer_idle_lifetime) return false;
    held_ -= g_bytes_get_size(answer.text.get());
    return true;
  });
}

void KeptAnswers::release_all() {
  answers_.clear();
  held_ = 0;
}

}  // namespace corvala::host

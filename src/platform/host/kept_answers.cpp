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
  if (const auto* text = std::get_if<Text>(&answer.content)) return g_bytes_get_size(text->text.get());
  return std::get<Reply>(answer.content).reply.bytes.size();
}

std::expected<std::string, std::string> KeptAnswers::keep(KeptAnswer answer, PageLoad asked_by, Time now) {
  if (asked_by != current_load_) return std::unexpected(page_load_gone_text);
  Answer kept{
      .content = std::holds_alternative<std::string>(answer)
                     ? std::variant<Text, Reply>(Text{.text = bytes_owning(std::get<std::string>(std::move(answer)))})
                     : std::variant<Text, Reply>(
                           Reply{.reply = std::get<backend::NativeResponse>(std::move(answer)), .written = {}}),
      .last_read = now};
  const std::size_t size = held_by(kept);
  if (size > kept_answers_limit - held_) return std::unexpected(too_many_unread_answers_text);
  held_ += size;
  std::string token = common::new_random_token();
  answers_.insert_or_assign(token, std::move(kept));
  return token;
}

GBytesPtr KeptAnswers::next_piece(Answer& answer, bool& last) {
  if (auto* reply = std::get_if<Reply>(&answer.content)) {
    if (!reply->written.begun) ++replies_written_;
    GBytesPtr piece =
        bytes_owning(backend::next_native_response_piece(reply->reply, reply->written, answer_piece_size));
    last = reply->written.ended;
    return piece;
  }
  Text& text = std::get<Text>(answer.content);
  const std::size_t size = g_bytes_get_size(text.text.get());
  const std::size_t length = std::min(answer_piece_size, size - text.served);
  GBytesPtr piece(g_bytes_new_from_bytes(text.text.get(), text.served, length));
  text.served += length;
  last = text.served == size;
  return piece;
}

GBytesPtr KeptAnswers::take_piece(std::string_view token, Time now) {
  auto kept = answers_.find(std::string(token));
  if (kept == answers_.end()) return nullptr;
  Answer& answer = kept->second;
  bool last = false;
  GBytesPtr piece = next_piece(answer, last);
  answer.last_read = now;
  if (last) forget(kept);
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

void KeptAnswers::begin_page_load() {
  answers_.clear();
  held_ = 0;
  ++current_load_;
}

}  // namespace corvala::host

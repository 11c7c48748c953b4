#include "backend/native_response.h"

#include <array>
#include <limits>
#include <string_view>

namespace corvala::backend {
namespace {

// "0," .. "255," precomputed: the answer of an 8 MiB body is written in one pass.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> text{};
  std::array<std::uint8_t, 256> length{};
  ByteTexts() {
    for (int byte = 0; byte < 256; ++byte) {
      std::string digits = std::to_string(byte) + ",";
      length[byte] = static_cast<std::uint8_t>(digits.size());
      std::copy(digits.begin(), digits.end(), text[byte].begin());
    }
  }
};

const ByteTexts& byte_texts() {
  static const ByteTexts texts;
  return texts;
}

}  // namespace

std::string write_native_json(const nlohmann::json& value) {
  // nlohmann's objects are ordered maps of std::string, which compare as unsigned bytes; its
  // writer escapes exactly the quotation mark, the reverse solidus and the C0 controls.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

NativeResponse native_json_response(std::uint16_t status, const nlohmann::json& body) {
  return NativeResponse{status, "application/json", write_native_json(body)};
}

std::string native_response_head(const NativeResponse& response) {
  std::string head = "{\"status\":";
  head += std::to_string(response.status);
  head += ",\"contentType\":";
  head += write_native_json(response.contentType);
  head += ",\"bytes\":[";
  return head;
}

std::size_t native_response_text_size(const NativeResponse& response) {
  const ByteTexts& texts = byte_texts();
  std::size_t numbers = 0;
  for (unsigned char byte : response.bytes) numbers += texts.length[byte];
  if (numbers > 0) --numbers;  // no comma after the last number
  return native_response_head(response).size() + numbers + 2;
}

std::string next_native_response_piece(const NativeResponse& response, AnswerTextPlace& place, std::size_t most) {
  if (place.ended) return {};
  const ByteTexts& texts = byte_texts();
  const std::string_view body = response.bytes;
  const auto length_of = [&](std::size_t at) {
    return std::size_t{texts.length[static_cast<unsigned char>(body[at])]};
  };
  const std::string head = place.begun ? std::string() : native_response_head(response);

  // Sized exactly first: each piece is a single allocation of its own length. One byte of the room is
  // kept for the end, where the last number's comma gives way to "]}".
  std::size_t length = head.size();
  std::size_t end = place.next;
  if (end < body.size()) length += length_of(end++);
  while (end < body.size() && length + length_of(end) < most) length += length_of(end++);
  const bool ended = end == body.size();
  if (ended) length += body.empty() ? 2 : 1;
  constexpr std::size_t slack = 4;  // the last number is copied as four bytes like every other

  std::string out;
  out.resize_and_overwrite(length + slack, [&](char* buffer, std::size_t) {
    char* cursor = std::copy(head.begin(), head.end(), buffer);
    for (std::size_t at = place.next; at < end; ++at) {
      const auto byte = static_cast<unsigned char>(body[at]);
      std::copy_n(texts.text[byte].data(), 4, cursor);  // the spare places are overwritten next
      cursor += texts.length[byte];
    }
    if (ended) {
      if (!body.empty()) --cursor;
      *cursor++ = ']';
      *cursor++ = '}';
    }
    return static_cast<std::size_t>(cursor - buffer);
  });
  place = AnswerTextPlace{.begun = true, .next = end, .ended = ended};
  return out;
}

std::string serialize_native_response(const NativeResponse& response) {
  AnswerTextPlace place;
  return next_native_response_piece(response, place, std::numeric_limits<std::size_t>::max());
}

}  // namespace corvala::backend

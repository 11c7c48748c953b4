#include "backend/native_response.h"

#include <algorithm>
#include <array>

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

std::string serialize_native_response(const NativeResponse& response) {
  const ByteTexts& texts = byte_texts();
  const std::string head = native_response_head(response);
  // Sized exactly first, one allocation; each number is copied as four bytes, the spare places
  // overwritten by the next, so three bytes of slack are kept at the end.
  constexpr std::size_t slack = 3;
  std::string out;
  out.resize_and_overwrite(native_response_text_size(response) + slack, [&](char* buffer, std::size_t) {
    char* cursor = std::copy(head.begin(), head.end(), buffer);
    for (const char byte : response.bytes) {
      const auto value = static_cast<unsigned char>(byte);
      std::copy_n(texts.text[value].data(), 4, cursor);
      cursor += texts.length[value];
    }
    if (!response.bytes.empty()) --cursor;  // no comma after the last number
    *cursor++ = ']';
    *cursor++ = '}';
    return static_cast<std::size_t>(cursor - buffer);
  });
  return out;
}

}  // namespace corvala::backend

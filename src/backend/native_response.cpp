#include "backend/native_response.h"

#include <array>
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

}  // namespace

std::string write_native_json(const nlohmann::json& value) {
  // nlohmann's objects are ordered maps of std::string, which compare as unsigned bytes; its
  // writer escapes exactly the quotation mark, the reverse solidus and the C0 controls.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

NativeResponse native_json_response(std::uint16_t status, const nlohmann::json& body) {
  return NativeResponse{status, "application/json", write_native_json(body)};
}

std::string serialize_native_response(const NativeResponse& response) {
  static const ByteTexts byte_texts;
  std::string head = "{\"status\":";
  head += std::to_string(response.status);
  head += ",\"contentType\":";
  head += write_native_json(response.contentType);
  head += ",\"bytes\":[";

  // Sized exactly first: the answer is a single allocation of its own length, so the memory of
  // one large answer is reused for the next instead of being mapped afresh each time.
  std::size_t numbers = 0;
  for (unsigned char byte : response.bytes) numbers += byte_texts.length[byte];
  if (numbers > 0) --numbers;  // no comma after the last number
  const std::size_t total = head.size() + numbers + 2;
  constexpr std::size_t slack = 4;  // the last number is copied as four bytes like every other

  std::string out;
  out.resize_and_overwrite(total + slack, [&](char* buffer, std::size_t) {
    char* cursor = std::copy(head.begin(), head.end(), buffer);
    for (unsigned char byte : response.bytes) {
      std::copy_n(byte_texts.text[byte].data(), 4, cursor);  // the spare places are overwritten next
      cursor += byte_texts.length[byte];
    }
    if (!response.bytes.empty()) --cursor;
    *cursor++ = ']';
    *cursor++ = '}';
    return static_cast<std::size_t>(cursor - buffer);
  });
  return out;
}

}  // namespace corvala::backend

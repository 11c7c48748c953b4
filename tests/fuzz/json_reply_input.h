#pragma once
// A service reply made of a fuzz input: the first two bytes are the status, the rest is the body,
// labelled as JSON. Inputs shorter than the status have no reply.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "backend/native_response.h"
#include "fuzz_support.h"

namespace corvala::fuzz {

inline std::optional<backend::NativeResponse> json_reply_of(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return std::nullopt;
  backend::NativeResponse reply;
  reply.status = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  reply.contentType = "application/json";
  reply.bytes.assign(text_of(data + 2, size - 2));
  return reply;
}

}  // namespace corvala::fuzz

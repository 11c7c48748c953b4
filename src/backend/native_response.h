#pragma once
// The HTTP-like reply that `native_request` and the account-lifecycle commands answer to the
// interface: the service's reply passed through, or one the native core builds in its place.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvala::backend {

struct NativeResponse {
  std::uint16_t status = 0;
  std::string contentType;
  std::string bytes;  // the body, byte for byte
  bool operator==(const NativeResponse&) const = default;
};

// The answer form: {"status":..,"contentType":"..","bytes":[..]} in that key order, compact, the
// body as one decimal number per byte.
std::string serialize_native_response(const NativeResponse& response);

// The answer form's length, counted without writing it (an 8 MiB body is some 30 MB of text).
std::size_t native_response_text_size(const NativeResponse& response);

// The answer form up to the body's first number: all that it says but the body. Its end is known from
// its text alone, so this followed by the body stands for one reply only.
std::string native_response_head(const NativeResponse& response);

// Compact JSON with every object's keys sorted by their UTF-8 bytes and only the quotation mark,
// the reverse solidus and the controls below U+0020 escaped.
std::string write_native_json(const nlohmann::json& value);

// A reply built here: the status, "application/json" and the value written as above.
NativeResponse native_json_response(std::uint16_t status, const nlohmann::json& body);

}  // namespace corvala::backend

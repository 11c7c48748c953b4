/*
 * Builds each storage scope by joining its parts into one text and hashing that. Changing a part,
 * a label or the order gives another digest, so records kept under the earlier scope are no longer
 * found.
 */
#include "secure_store/scopes.h"

#include "common/sha256.h"

namespace corvala::secure_store {

namespace {

// Joins the parts with one NUL byte between each two.
std::string nul_joined(std::initializer_list<std::string_view> parts) {
  // The separator keeps part borders distinct: "ab", "c" and "a", "bc" would otherwise hash alike.
  std::string text;
  // A flag, not a test for empty text, so an empty first part still gets its separator.
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) text.push_back('\0');
    text += part;
    first = false;
  }
  return text;
}

}  // namespace

std::string derive_device_scope(std::string_view application_id, std::string_view base_address) {
  std::string text = "device-v1|";
  text += application_id;
  text += '|';
  text += base_address;
  return common::sha256_hex(text);
}

std::string derive_lifecycle_scope(std::string_view origin, std::string_view application_id) {
  return common::sha256_hex(nul_joined({"lifecycle-v1", origin, "windows", application_id}));
}

std::string derive_login_scope(std::string_view origin, std::string_view platform, std::string_view device_id) {
  return common::sha256_hex(nul_joined({origin, platform, device_id}));
}

std::string derive_proof_scope(std::string_view lifecycle_scope, std::string_view account_id) {
  return common::sha256_hex(nul_joined({lifecycle_scope, "account-proof-v1", account_id}));
}

}  // namespace corvala::secure_store

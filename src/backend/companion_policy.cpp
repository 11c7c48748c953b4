/*
 * Turns the embedded JSON text into a policy on first use and answers later checks from that one
 * copy. Faults in the text come back from the reader as messages, and the accessor prints them and
 * aborts, so a check never runs against a half-read policy. A check scans the listed pairs in
 * order and stops at the first match.
 */
#include "backend/companion_policy.h"

#include "backend/companion_policy_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <expected>

namespace corvala::backend {
namespace {

std::expected<IosCompanionPolicy, std::string> read_policy(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value, so a syntax error leaves by the
  // same path as a missing member.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::unexpected(std::string("not a JSON object"));
  auto allowed = value.find("allowedRequests");
  auto denied = value.find("deniedMessage");
  if (allowed == value.end() || !allowed->is_array()) return std::unexpected(std::string("allowedRequests missing"));
  if (denied == value.end() || !denied->is_string()) return std::unexpected(std::string("deniedMessage missing"));
  IosCompanionPolicy policy;
  policy.deniedMessage = denied->get<std::string>();
  for (const nlohmann::json& entry : *allowed) {
    // For a non-object, end() is only a placeholder; the tests below run left to right, so neither
    // iterator is dereferenced before it is known to point at a member.
    auto method = entry.is_object() ? entry.find("method") : entry.end();
    auto path = entry.is_object() ? entry.find("path") : entry.end();
    if (!entry.is_object() || method == entry.end() || path == entry.end() || !method->is_string() ||
        !path->is_string()) {
      return std::unexpected(std::string("an allowed request needs method and path strings"));
    }
    policy.allowedRequests.push_back({method->get<std::string>(), path->get<std::string>()});
  }
  return policy;
}

}  // namespace

const IosCompanionPolicy& companion_policy() {
  static const IosCompanionPolicy policy = [] {
    auto read = read_policy(companion_policy_text);
    if (!read) {
      std::fprintf(stderr, "embedded iOS companion policy must be valid: %s\n", read.error().c_str());
      std::abort();
    }
    return std::move(*read);
  }();
  return policy;
}

std::optional<NativeResponse> check_companion_policy(std::string_view path, std::string_view method) {
  const IosCompanionPolicy& policy = companion_policy();
  for (const IosCompanionRequest& request : policy.allowedRequests) {
    // Both halves must match the same entry: POST /api/login is listed, so GET /api/login gets the
    // 403.
    if (request.method == method && request.path == path) return std::nullopt;
  }
  return native_json_response(403, nlohmann::json{{"error", policy.deniedMessage}});
}

}  // namespace corvala::backend

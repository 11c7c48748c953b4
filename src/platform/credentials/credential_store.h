#pragma once
// The system's secret store, addressed by target name. One stored secret per target.

#include "common/secret_text.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvala::credentials {

// Failures carry a short technical description; the callers turn them into their own user-facing texts.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The stored bytes exactly as kept, or nothing when no secret has that target.
  virtual std::expected<std::optional<common::SecretText>, std::string> read(std::string_view target) = 0;

  // Stores the bytes under the target, replacing any earlier secret of that target.
  virtual std::expected<void, std::string> write(std::string_view target, std::string_view secret) = 0;

  // Removes the secret of the target; a target that holds nothing is already removed.
  virtual std::expected<void, std::string> remove(std::string_view target) = 0;

  // The targets of every secret of this application whose target begins with the prefix, in the store's
  // order. An entry the store keeps without a target name is listed as nothing.
  virtual std::expected<std::vector<std::optional<std::string>>, std::string> enumerate(std::string_view prefix) = 0;
};

}  // namespace corvala::credentials

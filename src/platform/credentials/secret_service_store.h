#pragma once
// The credential store of the desktop session: the Secret Service (gnome-keyring and others), via libsecret.
// One item per target, in the default collection, with the attributes "application" and "target".

#include "platform/credentials/credential_store.h"

#include <memory>

namespace corvala::credentials {

class SecretServiceStore final : public CredentialStore {
 public:
  std::expected<std::optional<common::SecretText>, std::string> read(std::string_view target) override;
  std::expected<void, std::string> write(std::string_view target, std::string_view secret) override;
  std::expected<void, std::string> remove(std::string_view target) override;
  std::expected<std::vector<std::optional<std::string>>, std::string> enumerate(std::string_view prefix) override;
};

// The value of the "application" attribute that marks this application's items.
inline constexpr const char* secret_application_id = "com.kavrin.corvala";

}  // namespace corvala::credentials

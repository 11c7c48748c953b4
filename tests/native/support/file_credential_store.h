#pragma once
// A credential store kept in a directory, one file per target, for tests whose store must outlive the
// process that writes it (a process killed mid-operation, then a new one over the same store).
// Every write replaces the file atomically, so a kill leaves either the old or the new secret.

#include "platform/credentials/credential_store.h"

#include <filesystem>

namespace corvala::test {

class FileCredentialStore final : public credentials::CredentialStore {
 public:
  explicit FileCredentialStore(std::filesystem::path directory);

  std::expected<std::optional<common::SecretText>, std::string> read(std::string_view target) override;
  std::expected<void, std::string> write(std::string_view target, std::string_view secret) override;
  std::expected<void, std::string> remove(std::string_view target) override;
  std::expected<std::vector<std::optional<std::string>>, std::string> enumerate(std::string_view prefix) override;

 private:
  std::filesystem::path file_of(std::string_view target) const;
  std::filesystem::path directory_;
};

}  // namespace corvala::test

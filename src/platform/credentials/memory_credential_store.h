#pragma once
// A credential store in memory, for tests, with switches that make single operations fail.

#include "platform/credentials/credential_store.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <set>

namespace corvala::credentials {

class MemoryCredentialStore final : public CredentialStore {
 public:
  // Switches that make operations misbehave. Targets are compared exactly.
  struct Faults {
    std::set<std::string> fail_read;       // read fails for these targets
    std::set<std::string> fail_write;      // write fails and keeps the earlier secret
    std::set<std::string> alter_write;     // write reports success but keeps a text differing in its last byte
    std::set<std::string> fail_remove;     // remove fails and keeps the secret
    std::set<std::string> keep_on_remove;  // remove reports success but keeps the secret
    std::size_t fail_remove_call = 0;      // the n-th remove call of the store fails (1-based; 0 = never)
    bool fail_enumerate = false;
    std::size_t unnamed_entries = 0;  // enumerate lists this many entries without a target first
  };

  std::expected<std::optional<common::SecretText>, std::string> read(std::string_view target) override;
  std::expected<void, std::string> write(std::string_view target, std::string_view secret) override;
  std::expected<void, std::string> remove(std::string_view target) override;
  std::expected<std::vector<std::optional<std::string>>, std::string> enumerate(std::string_view prefix) override;

  void set_faults(Faults faults);

  // Direct access that bypasses the faults and counts nothing, as another program would see the store.
  void put(std::string_view target, std::string_view secret);
  std::optional<std::string> peek(std::string_view target) const;
  std::size_t size() const;

  std::size_t write_calls() const;
  std::size_t remove_calls() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> secrets_;
  Faults faults_;
  std::size_t write_calls_ = 0;
  std::size_t remove_calls_ = 0;
};

}  // namespace corvala::credentials

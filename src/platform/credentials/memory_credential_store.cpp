/*
 * Keeps secrets in an ordered map and consults the fault switches on each interface call, so a
 * test can see a refusal or a false success. One mutex guards secrets, switches and counters, and
 * every method holds it for its whole run. Write and remove calls are counted before the switches
 * are checked, so refused calls count too.
 */
#include "platform/credentials/memory_credential_store.h"

namespace corvala::credentials {

std::expected<std::optional<common::SecretText>, std::string> MemoryCredentialStore::read(std::string_view target) {
  std::lock_guard lock(mutex_);
  if (faults_.fail_read.contains(std::string(target))) return std::unexpected("read refused");
  const auto found = secrets_.find(target);
  // The outer value is a success and the inner one is empty: not found is no failure.
  if (found == secrets_.end()) return std::optional<common::SecretText>{};
  return std::optional<common::SecretText>(std::in_place, found->second);
}

std::expected<void, std::string> MemoryCredentialStore::write(std::string_view target, std::string_view secret) {
  std::lock_guard lock(mutex_);
  ++write_calls_;
  const std::string key(target);
  if (faults_.fail_write.contains(key)) return std::unexpected("write refused");
  std::string stored(secret);
  // The last byte becomes 'x', or 'y' if it was 'x' already, so it always differs: "abc" is kept
  // as "abx", "abx" as "aby". An empty secret has no byte to change and is kept as it is.
  if (faults_.alter_write.contains(key) && !stored.empty()) stored.back() = stored.back() == 'x' ? 'y' : 'x';
  secrets_[key] = std::move(stored);
  return {};
}

std::expected<void, std::string> MemoryCredentialStore::remove(std::string_view target) {
  std::lock_guard lock(mutex_);
  ++remove_calls_;
  const std::string key(target);
  // The counter is at least 1 here, so a switch of 0 never matches. With 3, the third call is
  // refused whatever its target, and the fourth is not refused by this switch.
  if (faults_.fail_remove.contains(key) || remove_calls_ == faults_.fail_remove_call) {
    return std::unexpected("remove refused");
  }
  if (!faults_.keep_on_remove.contains(key)) secrets_.erase(key);
  return {};
}

std::expected<std::vector<std::optional<std::string>>, std::string> MemoryCredentialStore::enumerate(
    std::string_view prefix) {
  std::lock_guard lock(mutex_);
  if (faults_.fail_enumerate) return std::unexpected("enumeration refused");
  // Starts with that many empty entries, whatever the prefix: two unnamed entries and one match
  // give three results, the match last.
  std::vector<std::optional<std::string>> targets(faults_.unnamed_entries);
  // Map order, so the named targets come out sorted.
  for (const auto& [target, secret] : secrets_) {
    if (target.starts_with(prefix)) targets.emplace_back(target);
  }
  return targets;
}

// Replaces all switches at once but resets no counter: fail_remove_call still counts from the
// store's creation.
void MemoryCredentialStore::set_faults(Faults faults) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(faults);
}

void MemoryCredentialStore::put(std::string_view target, std::string_view secret) {
  std::lock_guard lock(mutex_);
  secrets_[std::string(target)] = std::string(secret);
}

std::optional<std::string> MemoryCredentialStore::peek(std::string_view target) const {
  std::lock_guard lock(mutex_);
  const auto found = secrets_.find(target);
  if (found == secrets_.end()) return std::nullopt;
  return found->second;
}

std::size_t MemoryCredentialStore::size() const {
  std::lock_guard lock(mutex_);
  return secrets_.size();
}

std::size_t MemoryCredentialStore::write_calls() const {
  std::lock_guard lock(mutex_);
  return write_calls_;
}

std::size_t MemoryCredentialStore::remove_calls() const {
  std::lock_guard lock(mutex_);
  return remove_calls_;
}

}  // namespace corvala::credentials

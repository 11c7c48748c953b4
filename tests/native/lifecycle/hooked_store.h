#pragma once
// A credential store that lets a test act between the steps of an operation: before each call it may
// fail the call (or end the process), after each call it may act again. Counts per operation and target.

#include "platform/credentials/credential_store.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace corvala::test {

enum class StoreOperation { read, write, remove, enumerate };

struct StoreCall {
  StoreOperation operation;
  std::string target;  // the prefix for enumerate
  std::size_t number;  // 1 for the first call of this operation on this target
};

class HookedStore final : public credentials::CredentialStore {
 public:
  explicit HookedStore(std::shared_ptr<credentials::CredentialStore> inner) : inner_(std::move(inner)) {}

  // A text fails the call with it, before it reaches the inner store.
  std::function<std::optional<std::string>(const StoreCall&)> before;
  std::function<void(const StoreCall&)> after;

  std::expected<std::optional<common::SecretText>, std::string> read(std::string_view target) override {
    return run(StoreOperation::read, target, [&] { return inner_->read(target); });
  }
  std::expected<void, std::string> write(std::string_view target, std::string_view secret) override {
    return run(StoreOperation::write, target, [&] { return inner_->write(target, secret); });
  }
  std::expected<void, std::string> remove(std::string_view target) override {
    return run(StoreOperation::remove, target, [&] { return inner_->remove(target); });
  }
  std::expected<std::vector<std::optional<std::string>>, std::string> enumerate(std::string_view prefix) override {
    return run(StoreOperation::enumerate, prefix, [&] { return inner_->enumerate(prefix); });
  }

  std::size_t calls(StoreOperation operation, const std::string& target) const {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find({operation, target});
    return found == counts_.end() ? 0 : found->second;
  }

 private:
  template <class Call>
  auto run(StoreOperation operation, std::string_view target, Call call) -> decltype(call()) {
    const StoreCall made{operation, std::string(target), count(operation, target)};
    if (before) {
      if (auto failure = before(made)) return std::unexpected(std::move(*failure));
    }
    auto result = call();
    if (after) after(made);
    return result;
  }

  std::size_t count(StoreOperation operation, std::string_view target) {
    std::lock_guard lock(mutex_);
    return ++counts_[{operation, std::string(target)}];
  }

  std::shared_ptr<credentials::CredentialStore> inner_;
  mutable std::mutex mutex_;
  std::map<std::pair<StoreOperation, std::string>, std::size_t> counts_;
};

}  // namespace corvala::test

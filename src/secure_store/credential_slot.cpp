/*
 * Gives one stored text a read, write and remove interface, backed either by the shared credential
 * store or by process memory. The three open functions differ only in prefix and refusal text:
 * open_slot checks the scope and joins both parts into the target that StoredSlot passes to the
 * store on each call. Failures of the store are replaced by the fixed texts here, so its own error
 * does not reach the caller.
 */
#include "secure_store/credential_slot.h"

#include "common/ascii_text.h"
#include "common/utf8.h"

#include <algorithm>
#include <mutex>

namespace corvala::secure_store {

namespace {

// The texts are the same for every kind of target.
constexpr const char* read_failed = "无法读取系统保护的登录状态";
constexpr const char* stored_text_invalid = "保存的登录状态无效，请重新登录";
constexpr const char* text_size_invalid = "登录状态格式无效";
constexpr const char* write_failed = "系统未能安全保存登录状态，请重试登录";
constexpr const char* delete_failed = "系统未能清除登录状态，请重试退出";

class StoredSlot final : public CredentialSlot {
 public:
  StoredSlot(SharedStore store, std::string target) : store_(std::move(store)), target_(std::move(target)) {}

  std::expected<std::optional<common::SecretText>, std::string> read() override {
    auto stored = store_->read(target_);
    if (!stored) return std::unexpected(read_failed);
    // Two layers: the outer result says whether the store could be read, the inner optional
    // whether it held anything.
    if (!*stored) return std::optional<common::SecretText>{};
    // Another program may have left an empty or oversized value: that is a broken state, not an absent one.
    const std::string_view text = (*stored)->view();
    if (text.empty() || text.size() > max_stored_text_bytes || !common::is_valid_utf8(text)) {
      return std::unexpected(stored_text_invalid);
    }
    return std::move(*stored);
  }

  std::expected<void, std::string> write(std::string_view text) override {
    // The limit counts bytes, not characters: 682 three-byte characters make 2046 bytes and pass,
    // 683 make 2049 and are refused.
    if (text.empty() || text.size() > max_stored_text_bytes) return std::unexpected(text_size_invalid);
    if (!store_->write(target_, text)) return std::unexpected(write_failed);
    return {};
  }

  std::expected<void, std::string> remove() override {
    if (!store_->remove(target_)) return std::unexpected(delete_failed);
    return {};
  }

 private:
  SharedStore store_;
  std::string target_;
};

// Unlike StoredSlot it accepts an empty text, which then reads back as present, not as absent. The
// mutex lets threads share one slot.
class MemoryLoginSlot final : public CredentialSlot {
 public:
  std::expected<std::optional<common::SecretText>, std::string> read() override {
    std::lock_guard lock(mutex_);
    if (!text_) return std::optional<common::SecretText>{};
    // The caller gets its own copy, so a later write or remove does not disturb it.
    return std::optional<common::SecretText>(text_->clone());
  }

  std::expected<void, std::string> write(std::string_view text) override {
    // Built before the lock is taken, so the mutex is held only for the move.
    common::SecretText replacement(text);
    std::lock_guard lock(mutex_);
    text_ = std::move(replacement);
    return {};
  }

  std::expected<void, std::string> remove() override {
    std::lock_guard lock(mutex_);
    text_.reset();
    return {};
  }

 private:
  std::mutex mutex_;
  std::optional<common::SecretText> text_;
};

std::expected<SharedSlot, std::string> open_slot(SharedStore store, std::string_view prefix, std::string_view scope,
                                                 const char* refusal) {
  if (!is_scope_text(scope)) return std::unexpected(refusal);
  std::string target(prefix);
  // Letter case is kept, so scopes that differ only in "a" and "A" both pass the check but name
  // different targets.
  target += scope;
  return std::make_shared<StoredSlot>(std::move(store), std::move(target));
}

}  // namespace

bool is_scope_text(std::string_view scope) {
  // The length test also refuses an empty scope, which all_of alone would accept.
  return scope.size() == 64 &&
         std::all_of(scope.begin(), scope.end(), [](char c) { return common::hex_digit_value(c) >= 0; });
}

std::expected<SharedSlot, std::string> open_device_slot(SharedStore store, std::string_view scope) {
  return open_slot(std::move(store), device_target_prefix, scope, "设备存储范围无效");
}

std::expected<SharedSlot, std::string> open_session_slot(SharedStore store, std::string_view scope) {
  return open_slot(std::move(store), session_target_prefix, scope, "登录存储范围无效");
}

std::expected<SharedSlot, std::string> open_recovery_slot(SharedStore store, std::string_view scope) {
  return open_slot(std::move(store), recovery_target_prefix, scope, "恢复凭据范围无效");
}

SharedSlot memory_login_slot() { return std::make_shared<MemoryLoginSlot>(); }

}  // namespace corvala::secure_store

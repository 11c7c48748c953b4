#pragma once
// The credential store of the desktop session: the Secret Service (gnome-keyring and others), via libsecret.
// One item per target, in the default collection, with the attributes "application" and "target".
// Whether the default collection is unlocked, and which item holds a target, are looked up again only
// after the service announced a change of its collections or their items, so a read of a target found
// before is one secret fetch in the session kept open.

#include "platform/credentials/credential_store.h"
#include "platform/glib_ptr.h"

#include <cstdint>
#include <memory>

typedef struct _SecretService SecretService;

namespace corvala::credentials {

class SecretServiceStore final : public CredentialStore {
 public:
  SecretServiceStore();
  ~SecretServiceStore() override;
  SecretServiceStore(const SecretServiceStore&) = delete;
  SecretServiceStore& operator=(const SecretServiceStore&) = delete;

  std::expected<std::optional<common::SecretText>, std::string> read(std::string_view target) override;
  std::expected<void, std::string> write(std::string_view target, std::string_view secret) override;
  std::expected<void, std::string> remove(std::string_view target) override;
  std::expected<std::vector<std::optional<std::string>>, std::string> enumerate(std::string_view prefix) override;

 private:
  struct KnownCollection;
  struct FoundItem;
  // The service that reads go through, with the session their secrets are sealed in.
  std::expected<GObjectPtr<SecretService>, std::string> session_service();
  // The default collection unlocked, as found since the last announced change or made so now; gives
  // the count of changes as of which that is known.
  std::expected<std::uint64_t, std::string> unlock_default_collection(SecretService* service);
  bool changed_since(std::uint64_t as_of) const;
  // The item found for the target while the count of changes was `as_of`, if any.
  std::optional<std::string> found_item(std::string_view target, std::uint64_t as_of) const;
  void keep_found_item(std::string_view target, FoundItem item);
  void forget_found_item(std::string_view target);

  std::unique_ptr<KnownCollection> known_;
};

// The value of the "application" attribute that marks this application's items.
inline constexpr const char* secret_application_id = "com.kavrin.corvala";

}  // namespace corvala::credentials

#pragma once
// The changes the Secret Service announces for its collections (one created, deleted or changed, a lock
// or an unlock among them), for their items (one created, deleted or changed) and for its own place on
// the bus, counted as they arrive. What was looked up of a collection or found of an item stays true
// until the count moves. A filter on the bus connection counts them on GDBus's own thread, so no main
// loop is needed; it sees a change announced before a reply of the service before that reply arrives.

#include "platform/glib_ptr.h"

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvala::credentials {

class SecretServiceChanges {
 public:
  explicit SecretServiceChanges(GDBusConnection* connection);
  ~SecretServiceChanges();
  SecretServiceChanges(const SecretServiceChanges&) = delete;
  SecretServiceChanges& operator=(const SecretServiceChanges&) = delete;

  std::uint64_t count() const { return counter_->load(); }

 private:
  GObjectPtr<GDBusConnection> connection_;
  std::shared_ptr<std::atomic<std::uint64_t>> counter_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  guint filter_ = 0;
};

}  // namespace corvala::credentials

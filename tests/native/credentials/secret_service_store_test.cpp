// Runs against the Secret Service of the current D-Bus session. The test command provides a private one
// (dbus-run-session with an unlocked gnome-keyring); without a reachable service these tests fail.

#include "platform/credentials/secret_service_store.h"

#include "common/uuid.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/private_collection.h"

#include <gtest/gtest.h>

namespace corvala::credentials {
namespace {

class SecretServiceStoreTest : public testing::Test {
 protected:
  // Every test works under its own prefix, so parallel runs and earlier leftovers never meet.
  const std::string prefix = "com.kavrin.corvala/test-" + common::new_identifier() + "/";
  SecretServiceStore store;

  void TearDown() override {
    auto listed = store.enumerate(prefix);
    if (!listed) return;
    for (const auto& target : *listed) {
      if (target) (void)store.remove(*target);
    }
  }
};

TEST_F(SecretServiceStoreTest, WriteReadReplaceRemoveRoundTrip) {
  const std::string target = prefix + std::string(64, 'a');
  const auto absent = store.read(target);
  ASSERT_TRUE(absent) << "no Secret Service reachable: " << absent.error();
  ASSERT_EQ(*absent, std::nullopt);

  ASSERT_TRUE(store.write(target, "first"));
  EXPECT_EQ(store.read(target).value(), "first");

  const std::string longest(2048, 'z');
  ASSERT_TRUE(store.write(target, longest));
  EXPECT_EQ(store.read(target).value(), longest);
  auto listed = store.enumerate(prefix);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 1u) << "a write replaces the item of the same target";

  ASSERT_TRUE(store.remove(target));
  EXPECT_EQ(store.read(target).value(), std::nullopt);
  EXPECT_TRUE(store.remove(target)) << "removing an absent item succeeds";
}

TEST_F(SecretServiceStoreTest, KeepsBytesExactlyIncludingOnesThatAreNotUtf8) {
  const std::string target = prefix + "bytes";
  const std::string bytes("\xFF\x00\xC3 \n\xE4\xB8\xAD", 8);
  ASSERT_TRUE(store.write(target, bytes));
  EXPECT_EQ(store.read(target).value(), bytes);
}

TEST_F(SecretServiceStoreTest, EnumeratesTheTargetsUnderAPrefix) {
  const std::string a = prefix + "session/" + std::string(64, '1');
  const std::string b = prefix + "session/" + std::string(64, '2');
  const std::string other = prefix + "recovery/x";
  for (const auto& target : {a, b, other}) ASSERT_TRUE(store.write(target, "v"));

  auto listed = store.enumerate(prefix + "session/");
  ASSERT_TRUE(listed);
  std::vector<std::string> names;
  for (const auto& target : *listed) {
    ASSERT_TRUE(target);
    names.push_back(*target);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{a, b}));
}

TEST_F(SecretServiceStoreTest, TargetsAreCaseSensitive) {
  const std::string lower = prefix + std::string(64, 'c');
  const std::string upper = prefix + std::string(64, 'C');
  ASSERT_TRUE(store.write(lower, "lower"));
  ASSERT_TRUE(store.write(upper, "upper"));
  EXPECT_EQ(store.read(lower).value(), "lower");
  EXPECT_EQ(store.read(upper).value(), "upper");
}

// A locked collection whose unlock cannot complete (no one to answer the prompt) must never read as
// an empty store: a stored item would seem absent and its clearing done.
TEST_F(SecretServiceStoreTest, ALockedCollectionIsAFailureNeverAbsent) {
  const std::string stored = prefix + std::string(64, 'd');
  const std::string never_stored = prefix + std::string(64, 'e');
  test::PrivateCollection keyring;
  ASSERT_TRUE(keyring.ok()) << keyring.failure();
  ASSERT_TRUE(store.write(stored, "token"));
  ASSERT_TRUE(keyring.lock()) << keyring.failure();

  for (const auto& target : {stored, never_stored}) {
    SCOPED_TRACE(target);
    const auto read = store.read(target);
    ASSERT_FALSE(read.has_value()) << "read as " << (read.value() ? "present" : "absent");
    EXPECT_TRUE(read.error().starts_with("secret collection locked")) << read.error();
    EXPECT_FALSE(store.remove(target).has_value()) << "a removal that cannot be proven is not done";
  }
  EXPECT_FALSE(store.write(never_stored, "v").has_value());

  ASSERT_TRUE(keyring.unlock()) << keyring.failure();
  EXPECT_EQ(store.read(stored).value(), "token") << "nothing was removed while locked";
}

// Only unlocked items can be deleted: a removal unlocks first, so with a keyring the user unlocks the
// first removal is already done, and its read-back finds nothing.
TEST_F(SecretServiceStoreTest, RemovalUnlocksALockedCollectionFirst) {
  test::PrivateCollection keyring(test::PrivateCollection::Unlock::without_prompt);
  ASSERT_TRUE(keyring.ok()) << keyring.failure();
  const std::string target = prefix + std::string(64, 'f');
  ASSERT_TRUE(store.write(target, "token"));
  ASSERT_TRUE(keyring.lock()) << keyring.failure();

  const auto removed = store.remove(target);
  EXPECT_TRUE(removed.has_value()) << removed.error();
  ASSERT_TRUE(keyring.unlock()) << keyring.failure();
  EXPECT_EQ(store.read(target).value(), std::nullopt);
}

// Counts this process's calls to the Secret Service on the session bus, as they leave (addressed to
// its well-known name or, as proxies do, to its owner's unique name).
class ServiceCalls {
 public:
  ServiceCalls() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    GVariant* owner =
        g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetNameOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owner != nullptr) {
      const gchar* name = nullptr;
      g_variant_get(owner, "(&s)", &name);
      counted_.owner = name;
      g_variant_unref(owner);
    }
    filter_ = g_dbus_connection_add_filter(bus_, count, &counted_, nullptr);
  }
  ~ServiceCalls() {
    g_dbus_connection_remove_filter(bus_, filter_);
    g_object_unref(bus_);
  }
  int during(const std::function<void()>& work) {
    const int before = counted_.calls.load();
    work();
    return counted_.calls.load() - before;
  }

 private:
  struct Counted {
    std::string owner;
    std::atomic<int> calls{0};
  };
  static GDBusMessage* count(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    auto* counted = static_cast<Counted*>(data);
    const gchar* destination = g_dbus_message_get_destination(message);
    if (!incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
        destination != nullptr &&
        (std::strcmp(destination, "org.freedesktop.secrets") == 0 || destination == counted->owner)) {
      ++counted->calls;
    }
    return message;
  }
  GDBusConnection* bus_;
  Counted counted_;
  guint filter_ = 0;
};

// A read runs before every request the page makes: once the collection is known unlocked and the item
// found, it is one secret fetch, and one search when nothing is stored.
TEST_F(SecretServiceStoreTest, AReadIsOneFetchOnceTheItemIsFound) {
  const std::string stored = prefix + std::string(64, '7');
  const std::string absent = prefix + std::string(64, '8');
  ASSERT_TRUE(store.write(stored, "token"));
  ASSERT_TRUE(store.read(stored));  // the collection looked up and the item found after the write

  ServiceCalls calls;
  EXPECT_EQ(calls.during([&] { EXPECT_EQ(store.read(stored).value(), "token"); }), 1);
  EXPECT_EQ(calls.during([&] { EXPECT_EQ(store.read(absent).value(), std::nullopt); }), 1);
}

// The replies this process receives on the session bus, as their bodies' serialised bytes.
class ServiceReplies {
 public:
  ServiceReplies() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    filter_ = g_dbus_connection_add_filter(bus_, keep, &kept_, nullptr);
  }
  ~ServiceReplies() {
    g_dbus_connection_remove_filter(bus_, filter_);
    g_object_unref(bus_);
  }
  // Whether any reply so far carried `bytes` as they are.
  bool any_holds(std::string_view bytes) {
    std::lock_guard lock(kept_.mutex);
    return std::ranges::any_of(kept_.bodies, [&](const std::string& body) { return body.contains(bytes); });
  }
  std::size_t count() {
    std::lock_guard lock(kept_.mutex);
    return kept_.bodies.size();
  }

 private:
  struct Kept {
    std::mutex mutex;
    std::vector<std::string> bodies;
  };
  static GDBusMessage* keep(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    GVariant* body = g_dbus_message_get_body(message);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN && body != nullptr) {
      auto* kept = static_cast<Kept*>(data);
      std::lock_guard lock(kept->mutex);
      kept->bodies.emplace_back(static_cast<const char*>(g_variant_get_data(body)), g_variant_get_size(body));
    }
    return message;
  }
  GDBusConnection* bus_;
  Kept kept_;
  guint filter_ = 0;
};

// The secret comes to this process sealed with the session's key, found item or not: a reply that
// carried it in the clear would show it to every eavesdropper on the bus.
TEST_F(SecretServiceStoreTest, TheSecretNeverCrossesTheBusInTheClear) {
  const std::string target = prefix + std::string(64, '6');
  const std::string secret = "{\"token\":\"a-secret-that-must-stay-sealed\"}";
  ASSERT_TRUE(store.write(target, secret));
  ServiceReplies replies;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(store.read(target).value(), secret);  // searched, then fetched
  EXPECT_GT(replies.count(), 0u);
  EXPECT_FALSE(replies.any_holds(secret));
  EXPECT_FALSE(replies.any_holds("a-secret-that-must-stay-sealed"));
}

// Another instance of the application changes the items behind a store that found them: its next read
// sees the change, whichever item the service gives the new secret.
TEST_F(SecretServiceStoreTest, ItemsChangedByAnotherInstanceAreSeenByTheNextRead) {
  const std::string first = prefix + std::string(64, 'b');
  const std::string second = prefix + std::string(64, 'c');
  struct Change {
    const char* what;
    std::function<void(SecretServiceStore& other)> change;
    std::optional<std::string> first_after;
    std::optional<std::string> second_after;
  };
  const Change changes[] = {
      {"replaced", [&](SecretServiceStore& other) { ASSERT_TRUE(other.write(first, "new")); }, "new", std::nullopt},
      {"removed", [&](SecretServiceStore& other) { ASSERT_TRUE(other.remove(first)); }, std::nullopt, std::nullopt},
      {"removed, then another target stored",
       [&](SecretServiceStore& other) {
         ASSERT_TRUE(other.remove(first));
         ASSERT_TRUE(other.write(second, "second"));
       },
       std::nullopt, "second"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    ASSERT_TRUE(store.remove(second));
    ASSERT_TRUE(store.write(first, "old"));
    for (int i = 0; i < 2; ++i) ASSERT_EQ(store.read(first).value(), "old");
    SecretServiceStore other;
    change.change(other);
    EXPECT_EQ(store.read(first).value(), change.first_after);
    EXPECT_EQ(store.read(second).value(), change.second_after);
  }
}

// Skipping the look-up must never hide a lock: the service announces it, and the next read asks again.
TEST_F(SecretServiceStoreTest, ALockAfterReadsFailsTheNextRead) {
  const std::string stored = prefix + std::string(64, '9');
  const std::string never_stored = prefix + std::string(64, 'a');
  test::PrivateCollection keyring;
  ASSERT_TRUE(keyring.ok()) << keyring.failure();
  ASSERT_TRUE(store.write(stored, "token"));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(store.read(stored).value(), "token");
  ASSERT_TRUE(keyring.lock()) << keyring.failure();

  for (const auto& target : {never_stored, stored}) {
    SCOPED_TRACE(target);
    const auto read = store.read(target);
    ASSERT_FALSE(read.has_value()) << "read as " << (read.value() ? "present" : "absent");
    EXPECT_TRUE(read.error().starts_with("secret collection locked")) << read.error();
  }
  ASSERT_TRUE(keyring.unlock()) << keyring.failure();
}

}  // namespace
}  // namespace corvala::credentials

#include "platform/credentials/secret_service_store.h"
#include "common/try.h"
#include "platform/credentials/bus_call.h"
#include "platform/credentials/secret_service_changes.h"
#include "platform/glib_ptr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// The object-path calls skip the item and collection proxies, whose set-up costs several round trips
// per read; they are part of libsecret's public interface, marked as open to change.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

namespace corvala::credentials {

namespace {

const SecretSchema* credential_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.kavrin.corvala.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

using ErrorPtr = OwnedPtr<GError, g_error_free>;
using ValuePtr = OwnedPtr<SecretValue, secret_value_unref>;
using VariantPtr = OwnedPtr<GVariant, g_variant_unref>;
using PathList = OwnedPtr<gchar*, g_strfreev>;  // a null-terminated list of object paths

// Takes ownership of a GError, if any, and gives its message.
std::string failure(GError* raw, const char* fallback) {
  ErrorPtr error(raw);
  return error ? std::string(fallback) + ": " + error->message : std::string(fallback);
}

bool valid_attribute(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) &&
         text.find('\0') == std::string_view::npos;
}

// One D-Bus property of a Secret Service object, or nothing when the object no longer exists. Read
// directly: an object proxy would cost a round trip for all its properties and a signal subscription.
std::expected<std::optional<VariantPtr>, std::string> object_property(GDBusProxy* service, const gchar* path,
                                                                      const char* interface, const char* name) {
  GError* raw = nullptr;
  VariantPtr reply(call_and_wait(g_dbus_proxy_get_connection(service), g_dbus_proxy_get_name(service), path,
                                 "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name),
                                 G_VARIANT_TYPE("(v)"), &raw));
  if (!reply) {
    ErrorPtr error(raw);
    if (error && (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE))) {
      return std::optional<VariantPtr>{};
    }
    return std::unexpected(failure(error.release(), "secret property unreadable"));
  }
  VariantPtr boxed(g_variant_get_child_value(reply.get(), 0));
  return std::optional<VariantPtr>(VariantPtr(g_variant_get_variant(boxed.get())));
}

// The attributes (a{ss}) of one item, or nothing when the item no longer exists.
std::expected<std::optional<VariantPtr>, std::string> item_attributes(GDBusProxy* service, const gchar* path) {
  auto attributes = CORVALA_TRY(object_property(service, path, "org.freedesktop.Secret.Item", "Attributes"));
  if (attributes && !g_variant_is_of_type(attributes->get(), G_VARIANT_TYPE("a{ss}"))) {
    return std::unexpected("secret attributes malformed");
  }
  return attributes;
}

using ServicePtr = GObjectPtr<SecretService>;

constexpr const char* locked_text = "secret collection locked: the unlock was refused or did not complete";

std::expected<ServicePtr, std::string> open_service(SecretServiceFlags flags) {
  GError* raw = nullptr;
  ServicePtr service(secret_service_get_sync(flags, nullptr, &raw));
  if (!service) return std::unexpected(failure(raw, "secret service unavailable"));
  return service;
}

// Unlocks the objects at `paths`; an unlock that is refused, dismissed or cannot be shown is a failure.
std::expected<void, std::string> unlock_paths(SecretService* service, const gchar** paths) {
  GError* raw = nullptr;
  gchar** unlocked = nullptr;
  const gint count = secret_service_unlock_dbus_paths_sync(service, paths, nullptr, &unlocked, &raw);
  g_strfreev(unlocked);
  if (raw != nullptr) return std::unexpected(failure(raw, locked_text));
  if (count < 1) return std::unexpected(locked_text);
  return {};
}

// A locked collection hides whether an item exists: it is unlocked first, and an unlock that fails is
// a failure, never an empty store. Read as the alias and one property.
std::expected<void, std::string> look_up_and_unlock_default_collection(SecretService* service) {
  GError* raw = nullptr;
  GCharPtr path(secret_service_read_alias_dbus_path_sync(service, SECRET_COLLECTION_DEFAULT, nullptr, &raw));
  if (raw != nullptr) return std::unexpected(failure(raw, "secret collection unavailable"));
  if (!path) return {};  // no default collection yet: the first write creates it
  auto locked =
      CORVALA_TRY(object_property(G_DBUS_PROXY(service), path.get(), "org.freedesktop.Secret.Collection", "Locked"));
  if (!locked) return {};  // removed since the alias was read
  if (!g_variant_is_of_type(locked->get(), G_VARIANT_TYPE_BOOLEAN))
    return std::unexpected("secret collection malformed");
  if (!g_variant_get_boolean(locked->get())) return {};
  const gchar* paths[] = {path.get(), nullptr};
  return unlock_paths(service, paths);
}

// The items of the target, unlocked and locked apart. Locked items are listed too: only two empty
// lists are a confirmed "not found".
struct FoundItems {
  PathList unlocked;
  PathList locked;
};

bool holds_any(const PathList& paths) { return paths && paths.get()[0] != nullptr; }

std::expected<FoundItems, std::string> find_items(SecretService* service, const std::string& key) {
  OwnedPtr<GHashTable, g_hash_table_unref> attributes(secret_attributes_build(
      credential_schema(), "application", secret_application_id, "target", key.c_str(), nullptr));
  GError* raw = nullptr;
  gchar** unlocked = nullptr;
  gchar** locked = nullptr;
  const gboolean searched = secret_service_search_for_dbus_paths_sync(service, credential_schema(), attributes.get(),
                                                                      nullptr, &unlocked, &locked, &raw);
  FoundItems found{PathList(unlocked), PathList(locked)};
  if (!searched || raw != nullptr) return std::unexpected(failure(raw, "secret lookup failed"));
  return found;
}

// The secret of the item at `path` in the session kept open, or nothing when the service left the item
// out of its answer (gone, or locked). One GetSecrets on the service's connection, waited for in this
// thread's kept context and decoded with the session's key: libsecret's own call would set up a main
// context and a task for it at every read.
std::expected<std::optional<common::SecretText>, std::string> fetch_secret(SecretService* service, const gchar* path) {
  const gchar* session = secret_service_get_session_dbus_path(service);
  if (session == nullptr) return std::unexpected("secret session not open");
  auto* proxy = G_DBUS_PROXY(service);
  const gchar* const items[] = {path, nullptr};
  GError* raw = nullptr;
  VariantPtr reply(call_and_wait(g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy),
                                 g_dbus_proxy_get_object_path(proxy), "org.freedesktop.Secret.Service", "GetSecrets",
                                 g_variant_new("(^ao&o)", items, session), G_VARIANT_TYPE("(a{o(oayays)})"), &raw));
  if (!reply) return std::unexpected(failure(raw, "secret unreadable"));
  VariantPtr secrets(g_variant_get_child_value(reply.get(), 0));
  VariantPtr encoded(g_variant_lookup_value(secrets.get(), path, G_VARIANT_TYPE("(oayays)")));
  if (!encoded) return std::optional<common::SecretText>{};
  ValuePtr value(secret_service_decode_dbus_secret(service, encoded.get()));
  if (!value) return std::unexpected("secret unreadable: not sealed in this session");
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Out of libsecret's non-pageable memory straight into a buffer that is zeroed when released.
  return std::optional<common::SecretText>(std::in_place, std::string_view(bytes, length));
}

}  // namespace

// The item found for a target, and the count of changes before the search that found it.
struct SecretServiceStore::FoundItem {
  std::string path;
  std::uint64_t as_of = 0;
};

struct SecretServiceStore::KnownCollection {
  std::mutex mutex;
  ServicePtr session_service;                     // opened with its session by the first read
  std::uint64_t session_as_of = 0;                // the count of changes when it was opened
  std::unique_ptr<SecretServiceChanges> changes;  // watched from the first look-up on
  std::optional<std::uint64_t> unlocked_as_of;    // the count of changes when last found unlocked
  std::map<std::string, FoundItem, std::less<>> items;
};

SecretServiceStore::SecretServiceStore() : known_(std::make_unique<KnownCollection>()) {}
SecretServiceStore::~SecretServiceStore() = default;

// This runs before every request the page makes: the look-up is skipped while no change was announced
// since the collection was last found unlocked. Gives the count of changes as of which it is known.
std::expected<std::uint64_t, std::string> SecretServiceStore::unlock_default_collection(SecretService* service) {
  std::uint64_t as_of = 0;
  {
    std::lock_guard lock(known_->mutex);
    if (!known_->changes) {
      known_->changes = std::make_unique<SecretServiceChanges>(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)));
    }
    // Taken before the look-up: a change announced meanwhile moves the count past it.
    as_of = known_->changes->count();
    if (known_->unlocked_as_of == as_of) return as_of;
  }
  CORVALA_TRY(look_up_and_unlock_default_collection(service));
  std::lock_guard lock(known_->mutex);
  known_->unlocked_as_of = as_of;
  return as_of;
}

// libsecret keeps one service object per process, and its session open for as long as that lives: kept
// here, it serves every later read without the main context libsecret sets up to be asked for it. A
// service that left the bus took its session with it, so after any announced change the current one is
// asked for again (libsecret answers from its own cache while the service stays). Each read holds its
// own reference, so one asked for again meanwhile stays alive until that read is done.
std::expected<GObjectPtr<SecretService>, std::string> SecretServiceStore::session_service() {
  std::lock_guard lock(known_->mutex);
  const std::uint64_t now = known_->changes ? known_->changes->count() : 0;
  if (!known_->session_service || known_->session_as_of != now) {
    known_->session_service = CORVALA_TRY(open_service(SECRET_SERVICE_OPEN_SESSION));
    known_->session_as_of = now;
  }
  return GObjectPtr<SecretService>(SECRET_SERVICE(g_object_ref(known_->session_service.get())));
}

bool SecretServiceStore::changed_since(std::uint64_t as_of) const {
  std::lock_guard lock(known_->mutex);
  return known_->changes->count() != as_of;
}

std::optional<std::string> SecretServiceStore::found_item(std::string_view target, std::uint64_t as_of) const {
  std::lock_guard lock(known_->mutex);
  const auto found = known_->items.find(target);
  if (found == known_->items.end() || found->second.as_of != as_of) return std::nullopt;
  return found->second.path;
}

void SecretServiceStore::keep_found_item(std::string_view target, FoundItem item) {
  std::lock_guard lock(known_->mutex);
  known_->items.insert_or_assign(std::string(target), std::move(item));
}

void SecretServiceStore::forget_found_item(std::string_view target) {
  std::lock_guard lock(known_->mutex);
  if (const auto found = known_->items.find(target); found != known_->items.end()) known_->items.erase(found);
}

std::expected<std::optional<common::SecretText>, std::string> SecretServiceStore::read(std::string_view target) {
  if (!valid_attribute(target)) return std::unexpected("target is not a text");
  const auto held = CORVALA_TRY(session_service());
  SecretService* service = held.get();
  const std::string key(target);
  auto as_of = CORVALA_TRY(unlock_default_collection(service));
  // While nothing was announced since the item was found, it is still the target's own: one fetch. The
  // service leaves out an item that is gone or locked, and a change announced before its answer
  // (another instance deleting or replacing items, a lock) has been counted by then: either way the
  // target is searched for as below.
  if (const auto remembered = found_item(key, as_of)) {
    auto secret = CORVALA_TRY(fetch_secret(service, remembered->c_str()));
    if (secret && !changed_since(as_of)) return secret;
  }
  auto found = CORVALA_TRY(find_items(service, key));
  // A found item shows its own lock; "not found" stands only if no change (a lock among them) was
  // announced since the collection was known unlocked, else it is asked again after a fresh look-up.
  if (!holds_any(found.unlocked) && !holds_any(found.locked) && changed_since(as_of)) {
    as_of = CORVALA_TRY(unlock_default_collection(service));
    found = CORVALA_TRY(find_items(service, key));
  }
  const gchar* item = nullptr;
  if (holds_any(found.unlocked)) {
    item = found.unlocked.get()[0];
  } else if (holds_any(found.locked)) {
    item = found.locked.get()[0];
    const gchar* paths[] = {item, nullptr};
    CORVALA_TRY(unlock_paths(service, paths));
  } else {
    return std::optional<common::SecretText>{};
  }
  auto secret = CORVALA_TRY(fetch_secret(service, item));
  if (!secret) return std::unexpected("secret unreadable");
  keep_found_item(key, {item, as_of});
  return secret;
}

std::expected<void, std::string> SecretServiceStore::write(std::string_view target, std::string_view secret) {
  if (!valid_attribute(target)) return std::unexpected("target is not a text");
  auto service = CORVALA_TRY(open_service(SECRET_SERVICE_NONE));
  CORVALA_TRY(unlock_default_collection(service.get()));
  const std::string key(target);
  // Found again by the next read: the write may put the secret into another item.
  forget_found_item(key);
  // libsecret keeps its copy in its own non-pageable memory and clears it when the value is released.
  ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_binary_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, key.c_str(),
                                                            value.get(), nullptr, &raw, "application",
                                                            secret_application_id, "target", key.c_str(), nullptr);
  if (!stored || raw != nullptr) return std::unexpected(failure(raw, "secret store failed"));
  return {};
}

std::expected<void, std::string> SecretServiceStore::remove(std::string_view target) {
  if (!valid_attribute(target)) return std::unexpected("target is not a text");
  auto service = CORVALA_TRY(open_service(SECRET_SERVICE_NONE));
  // Only unlocked items can be deleted: the collection and any locked item are unlocked first, as for a
  // read, and an unlock that fails is a failure.
  CORVALA_TRY(unlock_default_collection(service.get()));
  // The service may give a deleted item's place to a new item of another target.
  forget_found_item(target);
  const auto found = CORVALA_TRY(find_items(service.get(), std::string(target)));
  if (holds_any(found.locked)) CORVALA_TRY(unlock_paths(service.get(), const_cast<const gchar**>(found.locked.get())));
  for (const PathList* list : {&found.unlocked, &found.locked}) {
    for (gchar** path = list->get(); path != nullptr && *path != nullptr; ++path) {
      GError* raw = nullptr;
      if (!secret_service_delete_item_dbus_path_sync(service.get(), *path, nullptr, &raw)) {
        return std::unexpected(failure(raw, "secret removal failed"));
      }
    }
  }
  // Proven by reading back: only a confirmed "not found" counts as removed.
  auto left = read(target);
  if (!left) return std::unexpected("secret removal unconfirmed: " + left.error());
  if (*left) return std::unexpected("secret still stored after its removal");
  return {};
}

std::expected<std::vector<std::optional<std::string>>, std::string> SecretServiceStore::enumerate(
    std::string_view prefix) {
  // The service's own search, then each item's attributes. Items are not loaded as objects: another process
  // may delete one between the search and the read, and such an item is simply gone from the list.
  auto service = CORVALA_TRY(open_service(SECRET_SERVICE_NONE));
  GError* raw = nullptr;
  auto* proxy = G_DBUS_PROXY(service.get());

  GVariantBuilder match;
  g_variant_builder_init(&match, G_VARIANT_TYPE("a{ss}"));
  g_variant_builder_add(&match, "{ss}", "application", secret_application_id);
  VariantPtr found(g_dbus_proxy_call_sync(proxy, "SearchItems", g_variant_new("(a{ss})", &match),
                                          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  if (!found) return std::unexpected(failure(raw, "secret search failed"));

  std::vector<std::optional<std::string>> targets;
  for (gsize list = 0; list < 2; ++list) {  // unlocked items, then locked ones
    VariantPtr paths(g_variant_get_child_value(found.get(), list));
    for (gsize i = 0; i < g_variant_n_children(paths.get()); ++i) {
      const gchar* path = nullptr;
      g_variant_get_child(paths.get(), i, "&o", &path);
      auto attributes = CORVALA_TRY(item_attributes(proxy, path));
      if (!attributes) continue;  // deleted since the search
      const gchar* target = nullptr;
      if (!g_variant_lookup(attributes.value().get(), "target", "&s", &target)) {
        targets.emplace_back();
      } else if (std::string_view(target).starts_with(prefix)) {
        targets.emplace_back(target);
      }
    }
  }
  return targets;
}

}  // namespace corvala::credentials

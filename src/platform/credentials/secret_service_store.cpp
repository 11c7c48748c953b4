#include "platform/credentials/secret_service_store.h"
#include "common/try.h"

#include <memory>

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

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Takes ownership of a GError, if any, and gives its message.
std::string failure(GError* raw, const char* fallback) {
  ErrorPtr error(raw);
  return error ? std::string(fallback) + ": " + error->message : std::string(fallback);
}

bool valid_attribute(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) &&
         text.find('\0') == std::string_view::npos;
}

// The attributes (a{ss}) of one item, or nothing when the item no longer exists.
std::expected<std::optional<VariantPtr>, std::string> item_attributes(GDBusProxy* service, const gchar* path) {
  GError* raw = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(g_dbus_proxy_get_connection(service), g_dbus_proxy_get_name(service),
                                               path, "org.freedesktop.DBus.Properties", "Get",
                                               g_variant_new("(ss)", "org.freedesktop.Secret.Item", "Attributes"),
                                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  if (!reply) {
    ErrorPtr error(raw);
    if (error && (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE))) {
      return std::optional<VariantPtr>{};
    }
    return std::unexpected(failure(error.release(), "secret attributes unreadable"));
  }
  VariantPtr boxed(g_variant_get_child_value(reply.get(), 0));
  VariantPtr attributes(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(attributes.get(), G_VARIANT_TYPE("a{ss}"))) {
    return std::unexpected("secret attributes malformed");
  }
  return std::optional<VariantPtr>(std::move(attributes));
}

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;

constexpr const char* locked_text = "secret collection locked: the unlock was refused or did not complete";

// The items a search found, released with the list.
class ItemList {
 public:
  explicit ItemList(GList* items) : items_(items) {}
  ~ItemList() { g_list_free_full(items_, g_object_unref); }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  bool empty() const { return items_ == nullptr; }
  SecretItem* first() const { return SECRET_ITEM(items_->data); }

 private:
  GList* items_;
};

std::expected<ServicePtr, std::string> open_service(SecretServiceFlags flags) {
  GError* raw = nullptr;
  ServicePtr service(secret_service_get_sync(flags, nullptr, &raw));
  if (!service) return std::unexpected(failure(raw, "secret service unavailable"));
  return service;
}

// A locked collection hides whether an item exists: it is unlocked first, and an unlock that is
// refused, dismissed or cannot be shown is a failure, never an empty store.
std::expected<void, std::string> unlock_default_collection(SecretService* service) {
  GError* raw = nullptr;
  std::unique_ptr<SecretCollection, ObjectUnref> collection(
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
  if (raw != nullptr) return std::unexpected(failure(raw, "secret collection unavailable"));
  if (!collection || !secret_collection_get_locked(collection.get())) return {};
  GList* objects = g_list_append(nullptr, collection.get());
  GList* unlocked = nullptr;
  const gint count = secret_service_unlock_sync(service, objects, nullptr, &unlocked, &raw);
  g_list_free(objects);
  g_list_free_full(unlocked, g_object_unref);
  if (raw != nullptr) return std::unexpected(failure(raw, locked_text));
  if (count < 1) return std::unexpected(locked_text);
  return {};
}

}  // namespace

std::expected<std::optional<common::SecretText>, std::string> SecretServiceStore::read(std::string_view target) {
  if (!valid_attribute(target)) return std::unexpected("target is not a text");
  auto service = CORVALA_TRY(open_service(SECRET_SERVICE_OPEN_SESSION));
  CORVALA_TRY(unlock_default_collection(service.get()));
  const std::string key(target);
  std::unique_ptr<GHashTable, HashTableUnref> attributes(secret_attributes_build(
      credential_schema(), "application", secret_application_id, "target", key.c_str(), nullptr));
  GError* raw = nullptr;
  // Locked items are listed too and unlocked here: only an empty list is a confirmed "not found".
  ItemList items(secret_service_search_sync(
      service.get(), credential_schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &raw));
  if (raw != nullptr) return std::unexpected(failure(raw, "secret lookup failed"));
  if (items.empty()) return std::optional<common::SecretText>{};
  SecretItem* item = items.first();
  if (secret_item_get_locked(item)) return std::unexpected(locked_text);
  std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
  if (!value) return std::unexpected("secret unreadable");
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Out of libsecret's non-pageable memory straight into a buffer that is zeroed when released.
  return std::optional<common::SecretText>(std::in_place, std::string_view(bytes, length));
}

std::expected<void, std::string> SecretServiceStore::write(std::string_view target, std::string_view secret) {
  if (!valid_attribute(target)) return std::unexpected("target is not a text");
  auto service = CORVALA_TRY(open_service(SECRET_SERVICE_NONE));
  CORVALA_TRY(unlock_default_collection(service.get()));
  const std::string key(target);
  // libsecret keeps its copy in its own non-pageable memory and clears it when the value is released.
  std::unique_ptr<SecretValue, ValueUnref> value(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_binary_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, key.c_str(),
                                                            value.get(), nullptr, &raw, "application",
                                                            secret_application_id, "target", key.c_str(), nullptr);
  if (!stored || raw != nullptr) return std::unexpected(failure(raw, "secret store failed"));
  return {};
}

std::expected<void, std::string> SecretServiceStore::remove(std::string_view target) {
  if (!valid_attribute(target)) return std::unexpected("target is not a text");
  const std::string key(target);
  GError* raw = nullptr;
  // FALSE without an error means nothing matched, or the match was locked: the read below tells which.
  secret_password_clear_sync(credential_schema(), nullptr, &raw, "application", secret_application_id, "target",
                             key.c_str(), nullptr);
  if (raw != nullptr) return std::unexpected(failure(raw, "secret removal failed"));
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

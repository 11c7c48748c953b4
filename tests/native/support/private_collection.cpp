/*
 * Gives a test its own keyring collection and makes it the default while the object lives. The
 * constructor notes the current default, creates the collection with a password and moves the
 * alias to it, stopping at the first failure with the reason in failure_. The destructor undoes
 * what was recorded in earlier_default_ and collection_. All D-Bus traffic goes through SecretBus,
 * and passwords travel in a secret tied to a freshly opened session.
 */
#include "support/private_collection.h"

#include <gio/gio.h>

#include <memory>

#include "platform/glib_ptr.h"

namespace corvala::test {
namespace {

constexpr const char* service_path = "/org/freedesktop/secrets";
constexpr const char* service_interface = "org.freedesktop.Secret.Service";
constexpr const char* keyring_interface = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";

using VariantPtr = OwnedPtr<GVariant, g_variant_unref>;

class SecretBus {
 public:
  SecretBus() : connection_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {}

  // The reply, or nothing with `failure` set to the call and its error.
  VariantPtr call(const char* path, const char* interface, const char* method, GVariant* arguments,
                  std::string& failure) {
    if (!connection_) {
      failure = "no session bus";
      // The bus call would have consumed the floating arguments. On this early return nothing
      // does, so they are sunk and released here.
      g_variant_unref(g_variant_ref_sink(arguments));
      return nullptr;
    }
    GError* error = nullptr;
    // The call takes over floating arguments and blocks for at most 10 seconds.
    VariantPtr reply(g_dbus_connection_call_sync(connection_.get(), "org.freedesktop.secrets", path, interface, method,
                                                 arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error));
    if (!reply) {
      failure = std::string(method) + ": " + (error != nullptr ? error->message : "failed");
      if (error != nullptr) g_error_free(error);
    }
    return reply;
  }

  // The password as a secret of a plain (unencrypted) session, which gnome-keyring's interface takes.
  GVariant* password_secret(const std::string& password, std::string& failure) {
    auto session = call(service_path, service_interface, "OpenSession",
                        g_variant_new("(sv)", "plain", g_variant_new_string("")), failure);
    if (!session) return nullptr;
    const gchar* session_path = nullptr;
    // The path is borrowed from the reply, which therefore has to live until g_variant_new below
    // has copied it. The result is floating, and the message it is put into takes ownership.
    g_variant_get(session.get(), "(v&o)", nullptr, &session_path);
    // The parts are the session path, cipher parameters, the password bytes and the content type.
    // A plain session has no parameters, hence the array of zero elements.
    return g_variant_new("(o@ay@ays)", session_path, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                         g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1),
                         "text/plain");
  }

 private:
  GObjectPtr<GDBusConnection> connection_;
};

std::string object_path_of(const VariantPtr& reply) {
  const gchar* path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  return path;
}

}  // namespace

PrivateCollection::PrivateCollection(Unlock unlock)
    : password_(unlock == Unlock::needs_prompt ? "locked-keyring-test" : "") {
  SecretBus bus;
  auto alias = bus.call(service_path, service_interface, "ReadAlias", g_variant_new("(s)", "default"), failure_);
  if (!alias) return;
  // The service answers "/" when no default is set. That is kept as well, since setting the alias
  // to "/" later removes it again.
  earlier_default_ = object_path_of(alias);

  // Made before the builder is initialised, so the early return leaves no builder to clear.
  GVariant* secret = bus.password_secret(password_, failure_);
  if (secret == nullptr) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                        g_variant_new_string("locked keyring test"));
  auto created = bus.call(service_path, keyring_interface, "CreateWithMasterPassword",
                          g_variant_new("(a{sv}@(oayays))", &properties, secret), failure_);
  if (!created) return;
  // Set only once the collection exists, which tells the destructor there is something to delete.
  // If the alias call below fails, the collection is still cleaned up.
  collection_ = object_path_of(created);

  bus.call(service_path, service_interface, "SetAlias", g_variant_new("(so)", "default", collection_.c_str()),
           failure_);
}

bool PrivateCollection::lock() {
  SecretBus bus;
  const gchar* paths[] = {collection_.c_str(), nullptr};
  // True means that the service replied; the contents of the reply are not looked at.
  return bus.call(service_path, service_interface, "Lock", g_variant_new("(^ao)", paths), failure_) != nullptr;
}

// Hands over the master password directly, so no prompt is involved. Each call opens a session for
// its own secret.
bool PrivateCollection::unlock() {
  SecretBus bus;
  GVariant* secret = bus.password_secret(password_, failure_);
  return secret != nullptr && bus.call(service_path, keyring_interface, "UnlockWithMasterPassword",
                                       g_variant_new("(o@(oayays))", collection_.c_str(), secret), failure_) != nullptr;
}

PrivateCollection::~PrivateCollection() {
  SecretBus bus;
  std::string failure;
  // The alias goes back first, so the default does not name a collection that is about to
  // disappear. A failed step does not stop the later ones.
  if (!earlier_default_.empty()) {
    bus.call(service_path, service_interface, "SetAlias", g_variant_new("(so)", "default", earlier_default_.c_str()),
             failure);
  }
  if (!collection_.empty()) {
    // A test may have left the collection locked; unlocking it first keeps the deletion from
    // waiting on a prompt.
    unlock();
    bus.call(collection_.c_str(), "org.freedesktop.Secret.Collection", "Delete", g_variant_new("()"), failure);
  }
  if (!failure.empty()) g_printerr("locked keyring test left behind: %s\n", failure.c_str());
}

}  // namespace corvala::test

#include "platform/credentials/secret_service_changes.h"

#include <cstring>

namespace corvala::credentials {

namespace {

using Counter = std::shared_ptr<std::atomic<std::uint64_t>>;

// The bus delivers these to this connection whoever else listens.
constexpr const char* collection_signals =
    "type='signal',sender='org.freedesktop.secrets',interface='org.freedesktop.Secret.Service'";
constexpr const char* item_signals =
    "type='signal',sender='org.freedesktop.secrets',interface='org.freedesktop.Secret.Collection'";
constexpr const char* owner_signals =
    "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.secrets'";

bool is(const gchar* text, const char* expected) { return text != nullptr && std::strcmp(text, expected) == 0; }

GDBusMessage* count_changes(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer counter) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL) {
    const gchar* interface = g_dbus_message_get_interface(message);
    const gchar* member = g_dbus_message_get_member(message);
    if ((is(interface, "org.freedesktop.Secret.Service") && member != nullptr &&
         g_str_has_prefix(member, "Collection")) ||
        (is(interface, "org.freedesktop.Secret.Collection") && member != nullptr && g_str_has_prefix(member, "Item")) ||
        (is(interface, "org.freedesktop.DBus") && is(member, "NameOwnerChanged"))) {
      ++**static_cast<Counter*>(counter);
    }
  }
  return message;
}

// Sent without waiting: the bus handles this connection's messages in order, so the rule is in force
// before any later call of this connection reaches the service.
void bus_match(GDBusConnection* connection, const char* method, const char* rule) {
  g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                         g_variant_new("(s)", rule), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace

SecretServiceChanges::SecretServiceChanges(GDBusConnection* connection)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))) {
  // The filter may still run after its removal: its own reference keeps the counter alive until GDBus
  // lets it go.
  filter_ = g_dbus_connection_add_filter(connection, count_changes, new Counter(counter_),
                                         [](gpointer counter) { delete static_cast<Counter*>(counter); });
  for (const char* rule : {collection_signals, item_signals, owner_signals}) bus_match(connection, "AddMatch", rule);
}

SecretServiceChanges::~SecretServiceChanges() {
  for (const char* rule : {collection_signals, item_signals, owner_signals}) {
    bus_match(connection_.get(), "RemoveMatch", rule);
  }
  g_dbus_connection_remove_filter(connection_.get(), filter_);
}

}  // namespace corvala::credentials

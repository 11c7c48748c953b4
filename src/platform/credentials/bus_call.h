#pragma once
// A D-Bus method call that waits for its reply in a main context the calling thread keeps for its
// life. GDBus's own synchronous call makes a main context, with a descriptor to wake it, for every
// call and drops it after; a credential read runs before every request the page makes.

#include <gio/gio.h>

namespace corvala::credentials {

// As g_dbus_connection_call_sync with no flags, the default time limit and nothing to cancel it:
// the reply (owned by the caller), or null with `error` set.
GVariant* call_and_wait(GDBusConnection* connection, const gchar* bus_name, const gchar* object_path,
                        const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                        const GVariantType* reply_type, GError** error);

}  // namespace corvala::credentials

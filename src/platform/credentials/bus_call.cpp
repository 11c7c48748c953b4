#include "platform/credentials/bus_call.h"

namespace corvala::credentials {
namespace {

// This thread's context for waiting on replies; only the replies of its own calls are dispatched in it.
struct KeptContext {
  KeptContext() : context(g_main_context_new()) {}
  ~KeptContext() { g_main_context_unref(context); }
  KeptContext(const KeptContext&) = delete;
  KeptContext& operator=(const KeptContext&) = delete;
  GMainContext* context;
};

struct PendingCall {
  GVariant* reply = nullptr;
  GError* error = nullptr;
  bool done = false;
};

void on_reply(GObject* connection, GAsyncResult* result, gpointer data) {
  auto& call = *static_cast<PendingCall*>(data);
  call.reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &call.error);
  call.done = true;
}

}  // namespace

GVariant* call_and_wait(GDBusConnection* connection, const gchar* bus_name, const gchar* object_path,
                        const gchar* interface_name, const gchar* method_name, GVariant* parameters,
                        const GVariantType* reply_type, GError** error) {
  thread_local KeptContext kept;
  PendingCall call;
  // The reply is handed to the context that is the thread's default when the call is made.
  g_main_context_push_thread_default(kept.context);
  g_dbus_connection_call(connection, bus_name, object_path, interface_name, method_name, parameters, reply_type,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_reply, &call);
  // Iterated rather than run as a loop: ending a loop would wake this thread once more.
  while (!call.done) g_main_context_iteration(kept.context, TRUE);
  g_main_context_pop_thread_default(kept.context);
  if (call.reply == nullptr) g_propagate_error(error, call.error);
  return call.reply;
}

}  // namespace corvala::credentials

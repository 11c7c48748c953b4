#pragma once
// The road of every ordinary service request of the interface: refuses what the lifecycle forbids
// before anything is sent, hands the rest to the forwarder, keeps the verification flag, and when a
// reply shows that the account or the session is gone, forgets the login state and runs the local
// clean-up before it answers.

#include "backend/login_session.h"
#include "backend/native_response.h"
#include "backend/request_forwarder.h"
#include "backend/service_client.h"
#include "secure_store/lifecycle_record.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace corvala::backend {

// The local clean-up after an account or a session ended. It runs with the lifecycle lock and the
// session lock held, on the locked session it is given; failure: the text of the step that failed.
using LocalCleanup = std::function<std::expected<void, std::string>(LoginSession& session)>;

// What the gate reads and writes of the managed state; the application binds it to its context.
struct GateContext {
  ServiceClient& client;
  const secure_store::LifecycleRecordStore& lifecycle_store;
  // One permit; always taken before the session lock.
  std::mutex& lifecycle_lock;
  bool recovery_required;
  const std::atomic<bool>& restart_required;
  // Written only by the gate: set when the status query failed to reach the service.
  std::atomic<bool>& verification_pending;
  LocalCleanup run_local_cleanup;
};

// The service's reply passed through, or a reply built here, or the failure text to show.
// Blocks for the network and the locks; call it on a worker thread holding neither lock.
std::expected<NativeResponse, std::string> request_gate(const GateContext& context, const std::string& path,
                                                        const std::string& method,
                                                        const std::optional<nlohmann::json>& body);

using GateCompletion = std::function<void(std::expected<NativeResponse, std::string>)>;

// The gate without a thread held while the request is on the wire: the checks on the calling
// thread, the transfer on the network thread, the work on the reply as a task given to `run_task`
// (on the network thread itself for a small ordinary reply that ends nothing), which then calls
// `done` (once; at once on the calling thread when nothing is sent). `done` may run on the network
// thread: it hands any long work to a task. `context` and what it refers to must outlive `done`:
// keep their owner there.
void start_request_gate(const GateContext& context, std::string path, std::string method,
                        std::optional<nlohmann::json> body, const TaskRunner& run_task, GateCompletion done);

// The work of the `native_request` command once its window and the managed state were checked:
// the gate's reply, or the failure text (also for a body the page would read as JSON, nested too deep
// for it, in a reply that ended nothing; a reply that ended the session or the account, and a body of
// another kind such as a Word file, reach the page as they came). The reply is answered as it is; its
// answer text is written only where it is read.
std::expected<NativeResponse, std::string> native_request(const GateContext& context, const std::string& path,
                                                          const std::string& method,
                                                          const std::optional<nlohmann::json>& body);

// The same as `start_request_gate` does it.
void start_native_request(const GateContext& context, std::string path, std::string method,
                          std::optional<nlohmann::json> body, const TaskRunner& run_task, GateCompletion done);

}  // namespace corvala::backend

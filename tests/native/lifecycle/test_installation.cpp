#include "lifecycle/test_installation.h"

#include <ctime>
#include <stdexcept>

#include "backend/service_origin.h"
#include "lifecycle/managed_data.h"
#include "secure_store/credential_slot.h"
#include "secure_store/saved.h"
#include "secure_store/scopes.h"

namespace corvala::test {
namespace {

constexpr const char* application_id = "com.kavrin.corvala.stagetest";

// Turns a failed setup step into an exception carrying its error text, so a test cannot go on with
// a half-built installation. The overload below does the same for steps without a value.
template <class T>
T must(std::expected<T, std::string> value) {
  if (!value) throw std::runtime_error(value.error());
  return std::move(*value);
}

void must(std::expected<void, std::string> done) {
  if (!done) throw std::runtime_error(done.error());
}

}  // namespace

FakeMainThread::FakeMainThread() {
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends on work or on stopping, so an empty queue here means stopping. Work accepted
      // before `stop` is still run before the thread ends.
      if (queue_.empty()) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // Released while the work runs, so that the work may itself call `post` without a deadlock.
      lock.unlock();
      work();
      // Destroys the captures on this thread while the lock is still open; their destructors may
      // run code, such as reporting a lost answer.
      work = nullptr;
      lock.lock();
    }
  });
}

FakeMainThread::~FakeMainThread() {
  stop();
  thread_.join();
}

bool FakeMainThread::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  // Refused under the same lock that `stop` takes, so work is either queued in time to be run or
  // turned down, never lost in between.
  if (stopping_) return false;
  queue_.push_back(std::move(work));
  changed_.notify_all();
  return true;
}

void FakeMainThread::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
}

TestInstallation::TestInstallation(std::shared_ptr<credentials::CredentialStore> inner_store, Service service,
                                   std::filesystem::path install_dir)
    : store(std::make_shared<HookedStore>(std::move(inner_store))), install_dir(std::move(install_dir)) {
  const auto base = must(backend::parse_service_base_url(service.address));
  // The lifecycle scope uses the service's origin, the device scope its base address, and the
  // login scope also the device id, so another device id changes only the last of them.
  lifecycle_scope = secure_store::derive_lifecycle_scope(base.origin(), application_id);
  device_scope = secure_store::derive_device_scope(application_id, base.base_address());
  login_scope = secure_store::derive_login_scope(base.origin(), "windows", device_id);
  kept_scopes = {lifecycle_scope, device_scope};
  // Opened over the hooked store, so a test's hooks also see what the client does with its login.
  auto login_slot = must(secure_store::open_session_slot(store, login_scope));
  client = must(backend::build_service_client(service.address, secure_store::DeviceIdentity{"windows", device_id},
                                              std::move(login_slot),
                                              backend::ServiceClientOptions{.transport = service.transport}));
}

// `main_thread_` is the last member and so is destroyed first. Its queue is run to the end before
// the join, so the posted clearing finishes while `unanswered_` still exists.
TestInstallation::~TestInstallation() {
  // Completions the web view never gave are dropped on its own thread before it ends.
  main_thread_.post([this] { unanswered_.clear(); });
}

lifecycle::ManagedData TestInstallation::managed_data() {
  // The callbacks hold `this`, so the result must not outlive the installation.
  return lifecycle::ManagedData{
      .kept_scopes = kept_scopes,
      .credential_store = store,
      .browsing_data = {
          .run_on_main = [this](std::function<void()> work) { return main_thread_.post(std::move(work)); },
          .clear_main_web_view =
              [this](lifecycle::BrowsingDataDone done) {
                ++web_view_clearings;
                // Runs after the count has gone up and before the answer, so a test can act in the
                // middle of a clearing.
                if (on_web_view_clearing) on_web_view_clearing();
                switch (web_view) {
                  case WebViewBehaviour::clears: return done(lifecycle::BrowsingDataOutcome::cleared);
                  case WebViewBehaviour::fails: return done(lifecycle::BrowsingDataOutcome::failed);
                  case WebViewBehaviour::window_closed: return done(lifecycle::BrowsingDataOutcome::window_closed);
                  // Kept alive on purpose: destroying `done` would count as a lost answer, whereas
                  // here only the limit may end the wait.
                  case WebViewBehaviour::never_answers: return unanswered_.push_back(std::move(done));
                  // Returning destroys `done` without a call, which is the lost answer.
                  case WebViewBehaviour::drops_answer: return;
                }
              },
          .limit = web_view_limit,
      },
      .clean_export_cache = [this] { return clean_export_cache(); },
      .install_dir = install_dir,
  };
}

lifecycle::LifecycleContext TestInstallation::context() {
  // A mutex cannot be copied, so the context refers to this installation's own lock and must not
  // outlive it.
  return lifecycle::LifecycleContext{
      .platform = "windows",
      .lifecycle_store = record_store(),
      .client = *client,
      .lifecycle_lock = lifecycle_lock,
      .recovery_required = recovery_required,
      .restart_required = restart_required,
      .verification_pending = verification_pending,
      .clear_managed_data = [this] { return lifecycle::clear_managed_data(managed_data()); },
      .check_recovery_scope =
          [store = store](std::string_view scope) { return secure_store::open_recovery_slot(store, scope); },
  };
}

secure_store::LifecycleRecordStore TestInstallation::record_store() const {
  // Opens a new slot at each call and throws if that fails, even from `record()`, whose own result
  // covers only the loading.
  return {lifecycle_scope, must(secure_store::open_session_slot(store, lifecycle_scope))};
}

std::expected<secure_store::LifecycleRecord, std::string> TestInstallation::record() const {
  return secure_store::load_lifecycle_record(record_store());
}

void TestInstallation::store_record(const secure_store::LifecycleRecord& record) const {
  must(secure_store::store_lifecycle_record(record_store(), record));
}

std::string TestInstallation::lifecycle_target() const {
  return std::string(secure_store::session_target_prefix) + lifecycle_scope;
}

std::string TestInstallation::login_target() const {
  return std::string(secure_store::session_target_prefix) + login_scope;
}

std::string TestInstallation::recovery_proof_target(const std::string& account) const {
  return std::string(secure_store::recovery_target_prefix) + secure_store::derive_proof_scope(lifecycle_scope, account);
}

void TestInstallation::sign_in() {
  // Valid for an hour from now, so the login does not expire during a test.
  const secure_store::Saved saved{1,
                                  login_scope,
                                  "__Host-corvala_session",
                                  session_token,
                                  static_cast<std::uint64_t>(std::time(nullptr)) + 3600,
                                  secure_store::SessionAccount{account_id, "alice"}};
  const common::SecretText text = must(secure_store::serialize_saved(saved));
  // Written to the store directly, not through the client, under the scope that the client's slot
  // was opened with.
  must(store->write(login_target(), text.view()));
}

}  // namespace corvala::test

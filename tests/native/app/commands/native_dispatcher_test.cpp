/*
 * Sends calls through the command router into a NativeCommandDispatcher and checks which answer
 * comes back, on which thread the work runs and in which order the refusals win. The fixture
 * combines a main loop pumped by the test, a pool of four workers and a memory credential store,
 * and replaces the work of four commands with bodies that record that they ran. A test first hands
 * the dispatcher a built or failed set-up, unless it is about a dispatcher without one. It then
 * makes a call, and the responder stores the answer and wakes the pump.
 */
#include "app/commands/native_dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <latch>
#include <mutex>
#include <thread>
#include <variant>

#include "app/commands/command_failures.h"
#include "app/commands/command_router.h"
#include "app/commands/native_commands.h"
#include "app/commands/window_guard.h"
#include "app/commands/worker_pool.h"
#include "app/context/native_state_setup.h"
#include "platform/credentials/memory_credential_store.h"
#include "support/hang_limit.h"
#include "support/temp_directory.h"
#include "support/tls_test_server.h"

namespace corvala::app {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

using test::hung;

// The answer's text as the page reads it: a reply in its answer form.
std::string written(const AnswerValue& answer) {
  // Ready JSON text is returned unchanged. Otherwise the answer has to hold a NativeResponse,
  // since std::get throws for another alternative.
  if (const auto* text = std::get_if<JsonText>(&answer)) return text->text;
  return backend::serialize_native_response(std::get<backend::NativeResponse>(answer));
}

constexpr const char* device_id = "0b0e5f5c-7d5e-4f3a-9c1b-2a3b4c5d6e7f";
// The fixture stores device_id under this target, and the test of a missing identity makes reads
// of the same target fail. It must equal the target that native_device looks up, or both tests
// lose their meaning.
constexpr const char* device_target =
    "com.kavrin.corvala/device/2a6b66027790b7d9ea1320e3d60f0f55d5d7945d9a9ea6b0257700ff831b6225";
// A retired answer up to the opening bracket of its byte list; the test appends the body's bytes
// as decimal numbers and closes it with "]}".
constexpr std::string_view retired_answer = R"({"status":410,"contentType":"application/json","bytes":[)";

// The test thread plays the main thread: work posted to it runs while the test pumps.
class FakeMainLoop {
 public:
  // The returned function holds a pointer to this loop, so the loop must outlive whatever keeps
  // the function. It may be called from workers, hence the lock around the queue.
  PostToMain poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      if (ended_) return;  // dropped unrun, as a host does once its loop has ended
      queue_.push_back(std::move(work));
      ready_.notify_all();
    };
  }

  // Runs posted work until `done` holds; false when it still does not after `limit`, a ceiling that
  // only stops a test that hangs.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = hung) {
    // The deadline is fixed once, so a stream of posted work cannot stretch the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock lock(mutex_);
      // Here done runs with mutex_ held, unlike in the loop condition, so it must not post work or
      // call notify: the mutex is not recursive and the pump would lock itself out. With a limit
      // of zero the condition is still tested once before the pump gives up.
      if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty() || done(); })) return false;
      // An empty queue after a successful wait means that done held. If work is queued as well, it
      // runs first and the loop condition then ends the pump.
      if (queue_.empty()) return true;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // The lock is released before the work runs, because the work may post more work or call
      // notify, and both take the same mutex.
      lock.unlock();
      work();
    }
    return true;
  }

  // Destroys the queued work unrun, and from here on the poster drops new work as well. Nothing
  // resets ended_, so a loop stays ended.
  void end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    queue_.clear();
  }

  // Wakes the pump when an answer arrives from a worker.
  void notify() {
    // The lock closes the gap between the pump's test of done and its sleep. Without it an answer
    // stored in that gap would send its wake-up too early, and the pump would sleep until its
    // deadline.
    std::lock_guard lock(mutex_);
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool ended_ = false;
};

// Swaps one command's work in the dispatcher's copy of the table.
void replace_work(DispatcherServices& services, std::string_view name, CommandWork work) {
  // A name that is not in the table changes nothing and reports nothing, so a misspelt name leaves
  // the command's earlier work in place. The work is moved away at the match, so this relies on
  // each name standing in the table once.
  for (auto& command : services.commands) {
    if (command.name == name) command.work = std::move(work);
  }
}

// The defaults describe the application's own window at its own page. An address of nullopt stands
// for one that cannot be read.
struct Window {
  std::string label = "main";
  std::optional<std::string> address = "corvala://localhost/";
};

// Starts each test with a stored device identity and a dispatcher that has no set-up yet. Tests
// that need other work take a fresh services(), change it and replace the dispatcher before they
// manage the state.
class DispatcherTest : public testing::Test {
 protected:
  // The members are already initialized when this body runs, so services() can refer to the pool
  // and the main loop declared further down.
  DispatcherTest() {
    store->put(device_target, device_id);
    dispatcher = std::make_unique<NativeCommandDispatcher>(services());
  }

  ~DispatcherTest() override {
    // The loop ends first, so that work posted by a worker is dropped instead of waiting in a
    // queue that nobody pumps. The pool goes next, by hand: left to the default order, the
    // dispatcher, mutex and bodies_run would be destroyed before it, because they are declared
    // after it, while its tasks may still use them.
    main_loop.end();
    pool.reset();
  }

  DispatcherServices services() {
    // Builds a new set on each call, with the command table at its default before the replacements
    // below. The callbacks capture the fixture, so a dispatcher made from it must not outlive the
    // test.
    DispatcherServices services{
        .services = {.app = {.version = "1.2.4",
                             .restart = [this]() -> std::expected<void, std::string> {
                               // Counted before the failure is decided, so a restart that fails
                               // counts too.
                               ++restarts;
                               if (restart_fails) return std::unexpected(std::string("restart failed"));
                               return {};
                             }},
                     .host = {},
                     .updater = {},
                     .arguments = {}},
        .post_to_main = main_loop.poster(),
        .run_task = [this](std::function<void()> task) { pool->submit(std::move(task)); },
    };
    // Work owned by other parts of the program is replaced by work that records that it ran.
    for (const char* name : {"native_request", "native_save_file", "native_print_result", "native_lifecycle_state"}) {
      replace_work(services, name, [this, name](const CommandCall& call) -> std::optional<CommandAnswer> {
        // Spawned commands run this body on pool threads, so the list needs the lock.
        std::lock_guard lock(mutex);
        bodies_run.push_back(name);
        if (std::string_view(name) == "native_request") {
          // Compares the pointers: the body must receive the very context that the set-up built,
          // not an equal one.
          EXPECT_EQ(call.context.get(), context_seen_by_body.get());
          // The answer shows whether a body arrived, which lets a test tell an explicit null from
          // a real value.
          return JsonText{call.arguments.optional_json("body") ? "\"with body\"" : "\"no body\""};
        }
        return JsonText{"true"};
      });
    }
    return services;
  }

  void manage_built_state(common::TransportSettings transport = {}) {
    NativeSetupInputs inputs;
    inputs.service_address = "https://api.selvane.kavrin.com";
    inputs.application_identifier = "com.kavrin.corvala.stagetest";
    inputs.credential_store = store;
    inputs.transport = std::move(transport);
    // Points the set-up's local data at the fixture's temporary directory, so the tests do not
    // share files.
    inputs.host.local_data_folder = [this] { return std::optional(data.path()); };
    auto state = setup_native_state(inputs);
    // A failed assertion returns from this helper and not from the test, which then goes on with
    // an unmanaged dispatcher.
    ASSERT_TRUE(state.has_value()) << state.error();
    // Copied before the state is moved into the dispatcher, since the recording body compares its
    // context with this one.
    context_seen_by_body = *state;
    dispatcher->manage_state(std::move(state));
  }

  // Dispatches one call and waits for its answer (pumping the main loop meanwhile). Nothing when the
  // call stays unanswered.
  std::optional<CommandAnswer> call(const std::string& name, json arguments = json::object(), Window window = {},
                                    std::chrono::milliseconds limit = hung) {
    // The answer and its flag are shared with the responder, because a call that stays unanswered
    // or comes back late can outlive this function's frame.
    auto answer = std::make_shared<std::optional<CommandAnswer>>();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    CommandInvocation invocation{name, std::move(arguments), {window.label, [this, address = window.address] {
                                                                // Only counted here; the test that cares about the
                                                                // thread compares the counter afterwards, so other
                                                                // tests may read the address from a worker.
                                                                if (std::this_thread::get_id() != main_thread)
                                                                  ++address_reads_off_main;
                                                                return address;
                                                              }}};
    CommandResponder respond = [this, answer, answered](CommandAnswer value) {
      *answer = std::move(value);
      // The order matters: the answer is written, then the flag set, then the pump woken. The
      // atomic store makes the answer visible to the thread that sees the flag, and an earlier
      // wake-up could find the flag still unset.
      answered->store(true);
      main_loop.notify();
    };
    // The router is made anew for each call, so it refers to the current dispatcher even after a
    // test has replaced it.
    auto router = make_command_router(*dispatcher);
    router(std::move(invocation), std::move(respond));
    main_loop.pump_until([&] { return answered->load(); }, limit);
    return *answer;
  }

  std::string failure_of(const std::string& name, json arguments = json::object(), Window window = {}) {
    auto answer = call(name, std::move(arguments), window);
    // The bracketed texts cannot be mistaken for a real failure, and the comparison in the test
    // then prints what came back instead.
    if (!answer) return "<no answer>";
    if (answer->has_value()) return "<answer " + written(**answer) + ">";
    return answer->error();
  }

  std::string answer_of(const std::string& name, json arguments = json::object(), Window window = {}) {
    auto answer = call(name, std::move(arguments), window);
    if (!answer) return "<no answer>";
    if (!answer->has_value()) return "<failure " + answer->error() + ">";
    return written(**answer);
  }

  // The fixture is constructed on the test's thread, so this is the id of the thread that plays
  // the main thread.
  std::thread::id main_thread = std::this_thread::get_id();
  std::shared_ptr<credentials::MemoryCredentialStore> store = std::make_shared<credentials::MemoryCredentialStore>();
  test::TempDirectory data;
  FakeMainLoop main_loop;
  std::unique_ptr<WorkerPool> pool = std::make_unique<WorkerPool>(4);
  std::unique_ptr<NativeCommandDispatcher> dispatcher;
  std::shared_ptr<NativeContext> context_seen_by_body;
  std::mutex mutex;
  std::vector<std::string> bodies_run;
  std::atomic<int> address_reads_off_main = 0;
  std::atomic<int> restarts = 0;
  bool restart_fails = false;
};

TEST_F(DispatcherTest, InlineCommandsAnswerTheirValues) {
  manage_built_state();
  EXPECT_EQ(answer_of("native_app_version"), R"("1.2.4")");
  // The id is the one the fixture's constructor stored, so this also shows that the set-up reads
  // the existing identity instead of making a new one.
  EXPECT_EQ(answer_of("native_device"), std::string(R"({"platform":"windows","deviceId":")") + device_id + "\"}");
  EXPECT_EQ(answer_of("native_update_progress"), R"({"phase":"idle","downloadedBytes":0,"totalBytes":0})");
}

TEST_F(DispatcherTest, DeviceWithoutIdentityFailsWithItsText) {
  credentials::MemoryCredentialStore::Faults faults;
  faults.fail_read.insert(device_target);
  // The fault is set before the set-up, so a read during it fails as well. The set-up still
  // succeeds, and the missing identity shows when native_device is called.
  store->set_faults(faults);
  manage_built_state();
  EXPECT_EQ(failure_of("native_device"), no_device_identity_text);
  EXPECT_EQ(no_device_identity_text.size(), 75u);
}

// What each command answers after a failed set-up: the set-up text for those that need the context,
// their own answer for the others.
TEST_F(DispatcherTest, AfterAFailedSetUpStateReadersAnswerItsText) {
  dispatcher->manage_state(std::unexpected(std::string("无法读取安装版目录")));
  EXPECT_EQ(failure_of("native_device"), "无法读取安装版目录");
  EXPECT_EQ(failure_of("native_request", {{"path", "/api/x"}, {"method", "GET"}}), "无法读取安装版目录");
  EXPECT_EQ(failure_of("native_request_recovery", {{"username", ""}, {"password", ""}}), "无法读取安装版目录");
  EXPECT_EQ(failure_of("native_print_result", {{"taskId", "x"}}), "无法读取安装版目录");
  EXPECT_EQ(answer_of("native_app_version"), R"("1.2.4")");
  EXPECT_EQ(answer_of("native_update_progress"), R"({"phase":"idle","downloadedBytes":0,"totalBytes":0})");
  EXPECT_EQ(failure_of("native_share_result", {{"taskId", "x"}}), "当前平台请使用复制或导出");
  EXPECT_EQ(failure_of("native_repair_device"), "请重新打开账号安全恢复入口，原设备ID和密码不能代替系统保护凭据。");
  EXPECT_EQ(answer_of("native_save_file", {{"format", "txt"}, {"bytes", {1}}}), "true");
  // native_request and native_print_result are recorded too when they run, so their absence shows
  // that they failed before their bodies.
  EXPECT_TRUE(bodies_run == std::vector<std::string>{"native_save_file"});
}

TEST_F(DispatcherTest, StateIsOnlyRegisteredOnce) {
  // The first state stays even though it is a failure and the second one is a working context.
  dispatcher->manage_state(std::unexpected(std::string("first")));
  manage_built_state();
  EXPECT_EQ(failure_of("native_device"), "first");
}

TEST_F(DispatcherTest, BeforeTheSetUpStateReadersFailAtTheirStateArgument) {
  EXPECT_EQ(failure_of("native_device"), state_not_managed_text("native_device", "state"));
  // The call has no arguments either, yet the missing state is what it reports. A state that was
  // never registered is thus found before the arguments are read, while a failed set-up is
  // reported after them, as the order cases below show.
  EXPECT_EQ(failure_of("native_request", json::object()), state_not_managed_text("native_request", "state"));
  EXPECT_EQ(answer_of("native_app_version"), R"("1.2.4")");
}

// One call and the refusal that must win. A case may carry several faults at once, so that the
// expected text shows which check comes first.
struct OrderCase {
  const char* name;
  const char* command;
  json arguments;
  Window window;
  bool setup_failed;
  // "argument:<key>", a literal failure text, or "body".
  std::string expected;
};

class FailureOrderTest : public DispatcherTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(FailureOrderTest, ArgumentsThenGuardThenSetUp) {
  const auto& c = GetParam();
  if (c.setup_failed) {
    // This text is one of the expected refusals below, so a case that names it has reached the
    // set-up check.
    dispatcher->manage_state(std::unexpected(std::string("服务地址未配置或无效")));
  } else {
    manage_built_state();
  }
  auto answer = call(c.command, c.arguments, c.window);
  ASSERT_TRUE(answer.has_value());
  if (c.expected == "body") {
    EXPECT_TRUE(answer->has_value()) << answer->error();
    // Exactly one body may run, which also catches a call that is dispatched twice.
    EXPECT_EQ(bodies_run.size(), 1u);
    return;
  }
  ASSERT_FALSE(answer->has_value()) << written(**answer);
  if (c.expected.starts_with("argument:")) {
    // The prefix "argument:" is nine characters long, so "argument:path" leaves "path".
    const std::string key = c.expected.substr(9);
    EXPECT_TRUE(answer->error().starts_with("invalid args `" + key + "` for command `" + c.command + "`"))
        << answer->error();
  } else {
    EXPECT_EQ(answer->error(), c.expected);
  }
  // This covers the four commands with recording bodies. For the others, such as
  // native_verify_original, the answer itself is the evidence.
  EXPECT_TRUE(bodies_run.empty());
}

// The first window has the application's origin with another label, so it passes the router and
// meets the guard. The second has the right label but another origin, and the router already
// refuses it.
const Window foreign_label{"other", "corvala://localhost/"};
const Window foreign_origin{"main", "https://example.com/"};
const Window unreadable{"main", std::nullopt};
const json good_request = {{"path", "/api/x"}, {"method", "GET"}};

// BadArgumentBeforeGuard lacks its path, has a foreign label and a failed set-up, and must answer
// about the path. GuardBeforeSetUp mends only the arguments, so the label's refusal wins;
// SetUpAfterGuard mends the window too, which leaves the set-up's text. For optional arguments an
// explicit null counts as absent: part may be null, while -1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureOrderTest,
    testing::Values(
        OrderCase{
            "BadArgumentBeforeGuard", "native_request", {{"method", "GET"}}, foreign_label, true, "argument:path"},
        OrderCase{"BadArgumentBeforeUnreadableAddress",
                  "native_save_file",
                  {{"format", "txt"}, {"bytes", {1}}, {"part", -1}},
                  unreadable,
                  false,
                  "argument:part"},
        OrderCase{"BadBooleanOnInlineRoadToo",
                  "native_verify_original",
                  {{"username", "u"}, {"password", "p"}},
                  foreign_label,
                  false,
                  "argument:confirmed"},
        OrderCase{"GuardBeforeSetUp", "native_request", good_request, foreign_label, true, "窗口无权访问服务"},
        OrderCase{"ForeignLabelInline", "native_device", json::object(), foreign_label, false, "窗口无权访问服务"},
        OrderCase{"UnreadableAddressInline", "native_app_version", json::object(), unreadable, false, "窗口来源无效"},
        OrderCase{"UnreadableAddressTask", "native_repair_device", json::object(), unreadable, false, "窗口来源无效"},
        OrderCase{"SetUpAfterGuard", "native_request", good_request, Window{}, true, "服务地址未配置或无效"},
        OrderCase{"RequestRuns", "native_request", good_request, Window{}, false, "body"},
        OrderCase{"NullBodyIsNoBody",
                  "native_request",
                  {{"path", "/api/x"}, {"method", "GET"}, {"body", nullptr}},
                  Window{},
                  false,
                  "body"},
        OrderCase{"SaveNeedsNoState",
                  "native_save_file",
                  {{"format", "txt"}, {"bytes", {1}}, {"part", nullptr}},
                  Window{},
                  true,
                  "body"},
        OrderCase{"UndeclaredMemberIgnored", "native_lifecycle_state", {{"ignored", 1}}, Window{}, false, "body"},
        OrderCase{"PrintSystemDialogNull",
                  "native_print_result",
                  {{"taskId", "t"}, {"systemDialog", nullptr}},
                  Window{},
                  false,
                  "body"}),
    [](const auto& info) { return std::string(info.param.name); });

// The order cases show that a null body is accepted; this one shows what the command's work then
// sees.
TEST_F(DispatcherTest, NullBodyReachesTheBodyAsNoBody) {
  manage_built_state();
  EXPECT_EQ(answer_of("native_request", {{"path", "/api/x"}, {"method", "GET"}, {"body", nullptr}}), R"("no body")");
  EXPECT_EQ(answer_of("native_request", {{"path", "/api/x"}, {"method", "POST"}, {"body", {{"a", 1}}}}),
            R"("with body")");
}

TEST_F(DispatcherTest, RetiredCommandsAnswerTheirFixedRefusals) {
  manage_built_state();
  // Taken after the set-up, so that writes made by the set-up itself do not count against the
  // commands.
  const auto writes_before = store->write_calls();
  const std::string body =
      R"({"code":"DEVICE_BINDING_RETIRED","error":"设备绑定与换绑恢复已停用，请使用手机号和密码登录。"})";
  std::string bytes;
  // The unsigned type keeps bytes above 127 positive: the first byte of the Chinese text is 232
  // and would be -24 as a signed char. The list begins 123,34,99 for the characters {"c.
  for (unsigned char c : body) bytes += (bytes.empty() ? "" : ",") + std::to_string(c);
  const std::string expected = std::string(retired_answer) + bytes + "]}";
  EXPECT_EQ(answer_of("native_register_recovery"), expected);
  EXPECT_EQ(answer_of("native_recovery_status"), expected);
  EXPECT_EQ(answer_of("native_request_recovery", {{"username", ""}, {"password", ""}}), expected);
  EXPECT_EQ(answer_of("native_verify_original", {{"username", "u"}, {"password", "p"}, {"confirmed", false}}),
            expected);
  EXPECT_EQ(answer_of("native_complete_recovery", {{"password", "p"}}), expected);
  // Unlike the commands above, this one answers with a failure and not with a 410 reply.
  EXPECT_EQ(failure_of("native_repair_device", {{"username", "u"}, {"password", "p"}, {"confirmed", true}}),
            "请重新打开账号安全恢复入口，原设备ID和密码不能代替系统保护凭据。");
  EXPECT_EQ(store->write_calls(), writes_before);
}

TEST_F(DispatcherTest, SpawnedCommandsReadTheAddressOnTheMainThread) {
  manage_built_state();
  EXPECT_EQ(failure_of("native_repair_device"), "请重新打开账号安全恢复入口，原设备ID和密码不能代替系统保护凭据。");
  // The fixture's address reader counts each read made from another thread, so zero means that no
  // worker read the address directly.
  EXPECT_EQ(address_reads_off_main, 0);
}

// The print road reads the page's address from its worker, through the main thread: once the main loop
// has ended the read gives nothing instead of leaving the worker waiting.
TEST_F(DispatcherTest, AWorkerWaitingForAnEndedMainLoopReadsNoAddress) {
  auto services_reading_address = services();
  replace_work(services_reading_address, "native_print_result",
               [](const CommandCall& call) -> std::optional<CommandAnswer> {
                 const auto address = call.window.current_address();
                 // An address is written as a quoted JSON string and a missing one as null, so the
                 // two answers cannot be confused.
                 return JsonText{address ? json(*address).dump() : "null"};
               });
  // The state belongs to a dispatcher, so the replacement has to be in place before the set-up is
  // managed.
  dispatcher = std::make_unique<NativeCommandDispatcher>(std::move(services_reading_address));
  manage_built_state();
  const json print{{"taskId", "1"}};
  EXPECT_EQ(answer_of("native_print_result", print), R"("corvala://localhost/")");
  main_loop.end();
  // The pump can still wait after the loop has ended: the responder stores the answer on the
  // worker and wakes the pump itself, without posting work.
  EXPECT_EQ(answer_of("native_print_result", print), "null");
}

// The window guard of a spawned command checks the address the call arrived from: the command runs to
// its answer while the main thread is busy elsewhere, with no wake-up of it on the way.
TEST_F(DispatcherTest, ASpawnedCommandAnswersWithoutTheMainThread) {
  manage_built_state();
  // Shared with the responder, so that an answer arriving after the wait has given up still finds
  // its promise.
  auto answered = std::make_shared<std::promise<CommandAnswer>>();
  auto answer = answered->get_future();
  auto router = make_command_router(*dispatcher);
  router({"native_request",
          {{"path", "/api/me"}, {"method", "GET"}},
          {"main", [] { return std::optional<std::string>("corvala://localhost/"); }}},
         [answered](CommandAnswer value) { answered->set_value(std::move(value)); });
  // The test blocks here without pumping, so posted work would stay in the queue. A ready answer
  // therefore shows that the call needed none.
  ASSERT_EQ(answer.wait_for(hung), std::future_status::ready) << "the call waited for the main thread";
  EXPECT_EQ(answer.get(), CommandAnswer(JsonText{R"("no body")"}));
}

TEST_F(DispatcherTest, SpawnedCallsMayAnswerInEitherOrder) {
  std::promise<void> second_answered;
  auto second_answered_future = second_answered.get_future().share();
  std::vector<std::string> order;
  std::mutex order_mutex;
  auto services_with_order = services();
  replace_work(services_with_order, "native_request", [&](const CommandCall& call) -> std::optional<CommandAnswer> {
    const std::string path = call.arguments.text("path");
    // The first call holds its worker until the second has been recorded, so the test needs two
    // workers at once; the pool has four.
    if (path == "/api/first") second_answered_future.wait();
    {
      std::lock_guard lock(order_mutex);
      order.push_back(path);
    }
    // Set after the path has been pushed, which guarantees that the second call stands in the list
    // before the first one can go on.
    if (path == "/api/second") second_answered.set_value();
    return JsonText{"null"};
  });
  dispatcher = std::make_unique<NativeCommandDispatcher>(std::move(services_with_order));
  manage_built_state();

  std::atomic<int> answers = 0;
  auto router = make_command_router(*dispatcher);
  for (const char* path : {"/api/first", "/api/second"}) {
    router({"native_request",
            {{"path", path}, {"method", "GET"}},
            {"main", [] { return std::optional<std::string>("corvala://localhost/"); }}},
           [&](CommandAnswer) {
             ++answers;
             main_loop.notify();
           });
  }
  // Both answers must be in before the list is read, since order is read here without its lock.
  ASSERT_TRUE(main_loop.pump_until([&] { return answers == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"/api/second", "/api/first"}));
}

TEST_F(DispatcherTest, RequestsWaitingOnASlowServiceHoldNoWorker) {
  test::TlsTestServer server;
  // The service holds every slow request until the test lets them go (or the test ends).
  std::promise<void> let_go;
  // let_go is declared after the server and so is destroyed before it. An abandoned promise makes
  // its future ready, which releases the held requests even when an assertion ends the test early.
  server.set_handler([this, held = let_go.get_future().share()](const test::RecordedRequest& request) {
    main_loop.notify();  // the request has been recorded: the pump looks again
    test::ScriptedReply reply = test::ScriptedReply::json(200, R"({"ok":true})");
    if (request.target == "/api/slow") reply.hook = [held](const test::RecordedRequest&) { held.wait_for(hung); };
    return reply;
  });
  auto real = services();
  for (const char* name : {"native_request", "native_lifecycle_state"}) {
    // Puts the table's own work back over the recording bodies, so that these requests really go
    // out to the test server.
    replace_work(real, name, find_native_command(name)->work);
  }
  dispatcher = std::make_unique<NativeCommandDispatcher>(std::move(real));
  manage_built_state(server.transport());

  // Four times as many requests as the pool has workers, all waiting for the service.
  constexpr int requests = 16;
  std::atomic<int> answered = 0;
  std::atomic<int> good = 0;
  auto router = make_command_router(*dispatcher);
  // If a waiting request held its worker, four of the sixteen would reach the service and the pump
  // below would run into its limit.
  for (int i = 0; i < requests; ++i) {
    router({"native_request",
            {{"path", "/api/slow"}, {"method", "GET"}},
            {"main", [] { return std::optional<std::string>("corvala://localhost/"); }}},
           [&](CommandAnswer answer) {
             // The answer is checked for a value first, because a failure has no reply to write.
             // Counting good answers apart from answered ones lets the test tell a failed request
             // from a missing one.
             if (answer && written(*answer).starts_with(R"({"status":200,)")) ++good;
             ++answered;
             main_loop.notify();
           });
  }
  // All of them reach the service while it holds every one: none waits for a worker.
  ASSERT_TRUE(main_loop.pump_until([&] { return server.request_count() == requests; }));

  // Other commands are served meanwhile.
  EXPECT_TRUE(answer_of("native_lifecycle_state").starts_with(R"({"status":200,)"));
  // No slow request has been answered yet, so the lifecycle call was served while all sixteen were
  // still held.
  EXPECT_EQ(answered, 0);

  let_go.set_value();
  ASSERT_TRUE(main_loop.pump_until([&] { return answered == requests; }));
  EXPECT_EQ(good, requests);
}

TEST_F(DispatcherTest, ABodyThatThrowsStillSettlesTheCall) {
  auto throwing = services();
  replace_work(throwing, "native_request",
               [](const CommandCall&) -> std::optional<CommandAnswer> { throw std::runtime_error("internal detail"); });
  dispatcher = std::make_unique<NativeCommandDispatcher>(std::move(throwing));
  manage_built_state();
  // The caller gets the fixed text; the exception's own message does not appear in the answer.
  EXPECT_EQ(failure_of("native_request", good_request), command_failed_text);
}

TEST_F(DispatcherTest, RestartRunsOnlyForTheTrustedWindowAndStaysUnanswered) {
  // No set-up is managed in this test, so the restart command also works without one.
  EXPECT_EQ(failure_of("native_restart_after_repair", json::object(), foreign_label), "窗口无权访问服务");
  EXPECT_EQ(restarts, 0);
  // An inline command answers before the router returns, if it answers at all.
  EXPECT_FALSE(call("native_restart_after_repair", json::object(), Window{}, 0ms).has_value());
  // Still one after two calls, since the refused one never reached the callback.
  EXPECT_EQ(restarts, 1);
  restart_fails = true;
  // A restart that succeeds leaves its call unanswered, but one that fails has to answer, because
  // the page lives on.
  EXPECT_EQ(failure_of("native_restart_after_repair"), "restart failed");
}

TEST_F(DispatcherTest, UnknownNamesAreNotFoundAndRunNothing) {
  manage_built_state();
  // Names match exactly and in full: a capital letter, a trailing space, an extra letter or the
  // bare prefix is enough to miss.
  for (const std::string name : {"native_Device", "native_device ", "native_devicex", "native_", "open_file"}) {
    EXPECT_EQ(failure_of(name), command_not_found_text(name));
  }
}

TEST_F(DispatcherTest, RouterAppliesTheGrantsBeforeAnyHandler) {
  manage_built_state();
  // Granted framework commands are not part of this host.
  EXPECT_EQ(failure_of("plugin:window|title"), command_not_found_text("plugin:window|title"));
  // The grants are consulted before the name is looked up, so even no_such_command is refused as
  // not allowed and not as not found.
  for (const std::string name : {"plugin:window|close", "plugin:fs|read_file", "plugin:dialog|open",
                                 "plugin:updater|check", "plugin:app|no_such_command"}) {
    EXPECT_EQ(failure_of(name), command_not_allowed_text(name));
  }
  EXPECT_EQ(failure_of("plugin:window|title", json::object(), foreign_label),
            command_not_allowed_text("plugin:window|title"));
  // A page at another origin cannot call any command; nothing behind the router runs.
  EXPECT_EQ(failure_of("native_app_version", json::object(), foreign_origin),
            command_not_allowed_text("native_app_version"));
  EXPECT_EQ(failure_of("native_request", good_request, foreign_origin), command_not_allowed_text("native_request"));
  // With an address that cannot be read the router lets the native command through, and the text
  // is the guard's.
  EXPECT_EQ(failure_of("native_request", good_request, unreadable), "窗口来源无效");
  EXPECT_TRUE(bodies_run.empty());
  // A native command from another label at the application's origin reaches the guard.
  EXPECT_EQ(failure_of("native_app_version", json::object(), foreign_label), "窗口无权访问服务");
}

}  // namespace
}  // namespace corvala::app

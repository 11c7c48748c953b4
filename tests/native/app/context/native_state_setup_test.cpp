/*
 * Runs setup_native_state against an in-memory credential store and a temporary data folder, then
 * checks the context it returns or the error text it stops with. Stored records are found by a
 * target, a fixed prefix followed by a scope digest, so the tests seed and inspect the store
 * through the digests written out below. One test sends requests through the gate view of a
 * finished context while changing the record and flags behind it. The parameterised cases at the
 * end give inputs that stop setup and check that neither the store nor the folder was touched.
 */
#include "app/context/native_state_setup.h"

#include <gtest/gtest.h>

#include "backend/request_gate.h"
#include "platform/credentials/memory_credential_store.h"
#include "support/temp_directory.h"

namespace corvala::app {
namespace {

// Digests computed outside this code, e.g. printf 'device-v1|...|https://api.selvane.kavrin.com/' | sha256sum.
constexpr const char* device_scope = "2a6b66027790b7d9ea1320e3d60f0f55d5d7945d9a9ea6b0257700ff831b6225";
// Written as literals so that a changed derivation fails here; computing the expected value with
// the same code would move both sides together.
constexpr const char* lifecycle_scope = "b612ebeb0b81523778d53893f9f44a8fe75f3b05f32ad5fb69079db688a31a50";
// origin NUL "windows" NUL the device identifier below.
constexpr const char* login_scope = "9ed36ed3ee078acbd832f356a4d2b4d6f7fbf984abf5e3c6c7e2b8384107a878";
// login_scope was hashed over this exact text, so changing it means recomputing that digest.
constexpr const char* device_id = "0b0e5f5c-7d5e-4f3a-9c1b-2a3b4c5d6e7f";
// The same recipes for "https://api.example.test:8443": the port stays in both address spellings.
constexpr const char* device_scope_with_port = "52c90d86c330ac6dfed5b3b937fcd94ca4d588dcbd87ba464ba34bab3caa0114";
constexpr const char* lifecycle_scope_with_port = "df67b3a8c0ec7a37ac9fb83a37ca4c6a477ca9022139ed43cb93040caa93d422";

// Where setup looks for the device identifier. Tests seed it, make its read fail, or peek at it to
// see what setup stored.
const std::string device_target = std::string("com.kavrin.corvala/device/") + device_scope;

// gtest builds a new fixture object for each test, so every test starts with an empty store and
// its own folder.
class NativeStateSetupTest : public testing::Test {
 protected:
  // The default address has no final slash, while the device digest was taken over the spelling
  // with one, so the expected scopes hold only if setup normalises the address.
  NativeSetupInputs inputs(std::string address = "https://api.selvane.kavrin.com") {
    NativeSetupInputs in;
    in.service_address = std::move(address);
    in.application_identifier = "com.kavrin.corvala.stagetest";
    in.credential_store = store;
    // Captures the fixture, so the inputs must not be used after the test object is gone.
    in.host.local_data_folder = [this] { return std::optional(data.path()); };
    return in;
  }

  // Shared with the state under test: the test can change or inspect records after setup, and two
  // setups in one test see the same records.
  std::shared_ptr<credentials::MemoryCredentialStore> store = std::make_shared<credentials::MemoryCredentialStore>();
  test::TempDirectory data;
};

TEST_F(NativeStateSetupTest, BuildsTheContextWithTheInstallationsIdentity) {
  // Must come before setup. The expected login digest includes this identifier, so a freshly made
  // one would give another scope.
  store->put(device_target, device_id);
  auto state = setup_native_state(inputs());
  ASSERT_TRUE(state.has_value()) << state.error();
  const NativeContext& context = **state;

  EXPECT_EQ(context.platform, "windows");
  EXPECT_EQ(context.lifecycle_store.scope, lifecycle_scope);
  EXPECT_FALSE(context.recovery_required);
  EXPECT_FALSE(context.restart_required.load());
  EXPECT_FALSE(context.verification_pending.load());
  EXPECT_EQ(context.client->device, (secure_store::DeviceIdentity{"windows", device_id}));
  EXPECT_FALSE(context.client->lifecycle_hold.load());

  const PlatformServices& services = *context.platform_services;
  // The vector comparison also fixes the order: lifecycle scope first, device scope second.
  EXPECT_EQ(services.managed_scopes, (std::vector<std::string>{lifecycle_scope, device_scope}));
  EXPECT_EQ(services.install_dir, data.path() / "com.kavrin.corvala.stagetest");
  EXPECT_EQ(test::read_file(services.install_dir / "device-id"), device_id);

  // Each slot writes under the target of its scope.
  ASSERT_TRUE(context.lifecycle_store.slot->write("lifecycle").has_value());
  // Peeking by full target goes round the slot, which shows where the write landed; reading back
  // through the slot would pass with any target.
  EXPECT_EQ(store->peek(std::string("com.kavrin.corvala/session/") + lifecycle_scope), "lifecycle");
  EXPECT_EQ(context.client->session.login_scope, login_scope);
  ASSERT_TRUE(context.client->session.slot->write("login").has_value());
  EXPECT_EQ(store->peek(std::string("com.kavrin.corvala/session/") + login_scope), "login");

  // The operations table is bound to the same store and scopes.
  store->put(std::string("com.kavrin.corvala/recovery/") + device_scope, "r");
  // The record was put after setup, so the operation has to consult the store when called and not
  // a result kept from start-up.
  EXPECT_EQ(services.has_any_recovery_credential(), true);
  EXPECT_FALSE(services.check_recovery_scope("not-a-scope").has_value());
  auto recovery = services.check_recovery_scope(device_scope);
  ASSERT_TRUE(recovery.has_value());
  EXPECT_EQ((*recovery)->read().value(), "r");
}

TEST_F(NativeStateSetupTest, KeepsThePortInBothAddressSpellings) {
  // This address already ends in a slash, unlike the default one, and must not gain a second.
  auto state = setup_native_state(inputs("https://api.example.test:8443/"));
  ASSERT_TRUE(state.has_value()) << state.error();
  EXPECT_EQ((*state)->platform_services->managed_scopes,
            (std::vector<std::string>{lifecycle_scope_with_port, device_scope_with_port}));
}

TEST_F(NativeStateSetupTest, FindsTheSameRecordsOnEveryStart) {
  // Nothing is seeded: the first setup has to create and store an identity, and the second has to
  // find it.
  auto first = setup_native_state(inputs());
  auto second = setup_native_state(inputs());
  ASSERT_TRUE(first.has_value() && second.has_value());
  // Two empty optionals compare equal, so without this check the next comparison would pass when
  // neither setup had an identity.
  ASSERT_TRUE((*first)->client->device.has_value());
  EXPECT_EQ((*first)->client->device, (*second)->client->device);
  EXPECT_EQ((*first)->client->session.login_scope, (*second)->client->session.login_scope);
  EXPECT_EQ(store->peek(device_target), (*first)->client->device->deviceId);
}

TEST_F(NativeStateSetupTest, RunsRestrictedWhenTheDeviceIdentityCannotBePrepared) {
  credentials::MemoryCredentialStore::Faults faults;
  // Only this one target fails to read, so setup still succeeds but leaves the device empty and
  // raises both restriction flags.
  faults.fail_read.insert(device_target);
  store->set_faults(faults);

  auto state = setup_native_state(inputs());
  ASSERT_TRUE(state.has_value()) << state.error();
  const NativeContext& context = **state;
  EXPECT_FALSE(context.client->device.has_value());
  EXPECT_TRUE(context.recovery_required);
  EXPECT_TRUE(context.client->lifecycle_hold.load());

  // The login state then lives in memory only.
  const auto stored_before = store->size();
  // The count was taken after setup, so records that setup itself wrote do not affect the
  // comparison below.
  ASSERT_TRUE(context.client->session.slot->write("login").has_value());
  EXPECT_EQ(context.client->session.slot->read().value(), "login");
  EXPECT_EQ(store->size(), stored_before);
}

// The gate's view is made once with the context; what it admits still follows the record and the flags
// as they are at each request.
TEST_F(NativeStateSetupTest, TheGateMadeOnceReadsTheRecordAndTheFlagsAtEachRequest) {
  store->put(device_target, device_id);
  auto state = setup_native_state(inputs());
  ASSERT_TRUE(state.has_value()) << state.error();
  NativeContext& context = **state;
  const backend::GateContext& gate = gate_context_of(context);
  // Compares addresses: repeated calls give the same object, so the reference taken here serves
  // for the rest of the test.
  ASSERT_EQ(&gate, &gate_context_of(context));
  // A lifecycle refusal is a normal reply with status 503, whereas an unreadable record gives no
  // reply at all. A failed ASSERT leaves just this lambda, and the test goes on.
  const auto refused_by_lifecycle = [&] {
    const auto reply = backend::request_gate(gate, "/api/me", "GET", std::nullopt);
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->status, 503);
    EXPECT_NE(reply->bytes.find("NATIVE_LIFECYCLE_REQUIRED"), std::string::npos) << reply->bytes;
  };

  const std::string lifecycle_target = std::string("com.kavrin.corvala/session/") + lifecycle_scope;
  credentials::MemoryCredentialStore::Faults unreadable;
  unreadable.fail_read.insert(lifecycle_target);
  store->set_faults(unreadable);
  EXPECT_FALSE(backend::request_gate(gate, "/api/me", "GET", std::nullopt).has_value())
      << "a record that cannot be read stops the request";
  // Faults stay in force until replaced; the record steps below need this target readable again.
  store->set_faults({});

  secure_store::LifecycleRecord record;
  record.scope = lifecycle_scope;
  record.cleanupPending = true;
  ASSERT_TRUE(secure_store::store_lifecycle_record(context.lifecycle_store, record));
  refused_by_lifecycle();

  // Clears the first cause of refusal, so the next 503 can come only from the restart flag.
  record.cleanupPending = false;
  ASSERT_TRUE(secure_store::store_lifecycle_record(context.lifecycle_store, record));
  context.restart_required.store(true);
  refused_by_lifecycle();
}

// `name` becomes the suffix of the test's name, so it must be unique and made of letters and
// digits.
struct StopCase {
  const char* name;
  std::string address;
  bool data_folder_known;
  std::string expected;
};

// The fixture already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NativeStateSetupStopTest : public NativeStateSetupTest, public testing::WithParamInterface<StopCase> {};

TEST_P(NativeStateSetupStopTest, StoresTheFirstFailingStepsTextAndWritesNothing) {
  const auto& c = GetParam();
  auto in = inputs(c.address);
  // An empty optional stands for a host that cannot name its data folder.
  if (!c.data_folder_known) in.host.local_data_folder = [] { return std::optional<std::filesystem::path>(); };
  auto state = setup_native_state(in);
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error(), c.expected);
  EXPECT_EQ(store->size(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

// Two texts separate an address that does not parse from one that parses but is not a bare HTTPS
// origin. A lone final slash is accepted, as the port test shows, but "/service/" is a path and
// stops setup.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeStateSetupStopTest,
    testing::Values(StopCase{"Empty", "", true, "服务地址未配置或无效"},
                    StopCase{"NotAUrl", "api.selvane.kavrin.com", true, "服务地址未配置或无效"},
                    StopCase{"PlainHttp", "http://api.selvane.kavrin.com", true, "服务必须配置为固定 HTTPS 地址"},
                    StopCase{"Path", "https://api.selvane.kavrin.com/service/", true, "服务必须配置为固定 HTTPS 地址"},
                    // The address is checked before the folder.
                    StopCase{"AddressFirst", "http://127.0.0.1", false, "服务必须配置为固定 HTTPS 地址"},
                    StopCase{"NoDataFolder", "https://api.selvane.kavrin.com", false, "无法读取安装版目录"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvala::app

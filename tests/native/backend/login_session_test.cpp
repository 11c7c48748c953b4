/*
 * Exercises the login session over an in-memory credential store and a clock that the tests set:
 * Set-Cookie lines are captured into a stored record, readers turn that record back into a cookie
 * or delete it, and an account can be bound to it. The session holds a cached copy, a loaded flag,
 * a clear_pending flag and a generation, and the tests compare these with the exact bytes in the
 * store. A failed capture write or a failed deletion leaves clear_pending set, and readers then
 * refuse until the state has been cleared. Faults are injected per store entry to reach those
 * paths.
 */
#include "backend/login_session.h"

#include "backend/service_client.h"
#include "gateway_fixture.h"
#include "platform/credentials/memory_credential_store.h"
#include "secure_store/scopes.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvala::backend {
namespace {

using credentials::MemoryCredentialStore;
using secure_store::Saved;
using secure_store::SessionAccount;

// 23 characters with letters of both cases, digits, an underscore and a hyphen, which is within
// the accepted length of 16 to 256.
constexpr const char* token = "tok_EN-0123456789abcdef";
// Given when the cookie itself is unacceptable, for instance by its name, path, flags or token.
// Problems with its lifetime give expired_state instead.
constexpr const char* no_valid_state = "服务未返回有效的安全登录状态";
constexpr const char* expired_state = "登录状态已经失效，请重新登录";
constexpr const char* delete_failed = "系统未能清除登录状态，请重试退出";
constexpr std::uint64_t start = 1'700'000'000;
// The id is a UUID in lower case; the same id in capitals is treated as invalid further down.
const SessionAccount alice{"6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a", "alice"};

class LoginSessionTest : public testing::Test {
 protected:
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  std::string scope =
      secure_store::derive_login_scope("https://api.example.com", "windows", "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a");
  // The name under which the slot keeps its entry. Tests use it to look at the store and to aim
  // faults without going through the session.
  std::string target = std::string(secure_store::session_target_prefix) + scope;
  std::uint64_t now = start;
  // Must stay declared after store and scope: members are initialised in declaration order, and
  // fresh_session reads both.
  LoginSession session = fresh_session();

  // Acts like a process restart: the store keeps its content, while the new session has loaded
  // nothing and starts at generation 0.
  LoginSession fresh_session() {
    LoginSession made;
    made.login_scope = scope;
    made.slot = secure_store::open_session_slot(store, scope).value();
    // Reads the fixture's time at each call, so a test can move now after the session has been
    // made.
    made.clock = [this] { return now; };
    return made;
  }

  // The expiry is an absolute time in seconds, on the same scale as now, and not a lifetime.
  Saved saved(std::uint64_t expires, std::optional<SessionAccount> account = std::nullopt) const {
    return Saved{1, scope, "__Host-corvala_session", token, expires, std::move(account)};
  }

  // Writes straight to the store, so the session does not notice and its generation stays as it
  // was.
  void store_text(std::string_view text) { store->put(target, text); }
  void store_saved(const Saved& record) { store_text(secure_store::serialize_saved(record).value().view()); }

  // Starts from an empty set of faults each time, so a call replaces the earlier faults, and one
  // with an empty function removes them all.
  void fail(std::function<void(MemoryCredentialStore::Faults&)> set) {
    MemoryCredentialStore::Faults faults;
    set(faults);
    store->set_faults(faults);
  }
};

// Spells the record out by hand instead of using the serialiser, so a change of key order, spacing
// or field names fails the comparisons. The account is raw JSON: null or a whole object.
std::string stored_text(std::string_view scope, std::uint64_t expires, std::string_view account = "null") {
  return R"({"version":1,"scope":")" + std::string(scope) + R"(","name":"__Host-corvala_session","token":")" + token +
         R"(","expires":)" + std::to_string(expires) + R"(,"account":)" + std::string(account) + "}";
}

std::vector<std::string> set_cookie(std::string_view value) { return {"Set-Cookie: " + std::string(value)}; }

// ---- capture ---------------------------------------------------------------------------------

struct CaptureCase {
  const char* name;
  std::vector<std::string> header_lines;
  std::optional<std::uint64_t> stored_lifetime;  // seconds after now; nothing: refused
  // Compared only when stored_lifetime is empty, so cases that succeed leave it null.
  const char* message = nullptr;
};

class CaptureTable : public LoginSessionTest, public testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureTable, StoresTheExactRecordOrRefusesWithTheText) {
  const CaptureCase& c = GetParam();
  store_saved(saved(now + 100));  // an earlier state, which a refusal must leave alone
  auto captured = capture_login_state(session, gateway_test::head_lines(c.header_lines), now);
  if (c.stored_lifetime) {
    ASSERT_TRUE(captured.has_value()) << captured.error();
    // The lifetime becomes an absolute expiry: Max-Age=60 is stored as now + 60, and the earlier
    // record is replaced as a whole.
    EXPECT_EQ(store->peek(target), stored_text(scope, now + *c.stored_lifetime));
    // A successful capture advances the generation once, from 0 to 1.
    EXPECT_EQ(session.generation, 1u);
    EXPECT_TRUE(session.loaded);
    EXPECT_FALSE(session.clear_pending);
    EXPECT_EQ(login_cookie_header(session, now).value(), std::string("__Host-corvala_session=") + token);
  } else {
    ASSERT_FALSE(captured.has_value());
    EXPECT_EQ(captured.error(), c.message);
    // A refusal is decided from the header lines alone. The earlier record keeps its bytes, and
    // the session has not even loaded it.
    EXPECT_EQ(store->peek(target), stored_text(scope, now + 100));
    EXPECT_EQ(session.generation, 0u);
    EXPECT_FALSE(session.loaded);
  }
}

// Ends with its own Max-Age and has a Path, so attributes appended by the cases below come later
// and take precedence.
const std::string good = std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Secure; Max-Age=3600";

// Lifetimes are cut to 86400 seconds, even when the number is too large for 64 bits. For repeated
// attributes the last counts, so Max-Age=3600, 0 and 120 in a row give 120, and a later Path=/api
// spoils a good cookie. A header field with a non-printable or non-ASCII byte is skipped whole,
// which lets the clean field after it count, but two readable session cookies are refused. A
// missing, zero, negative or malformed Max-Age is reported as an expired state, and Expires does
// not stand in for it.
INSTANTIATE_TEST_SUITE_P(
    SetCookieLines, CaptureTable,
    testing::Values(
        CaptureCase{"Plain", set_cookie(good + "; SameSite=Strict"), 3600},
        CaptureCase{
            "MaxAgeCappedAtOneDay",
            set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Secure; Max-Age=999999"),
            86400},
        CaptureCase{"HugeMaxAgeCapped",
                    set_cookie(std::string("__Host-corvala_session=") + token +
                               "; Path=/; HttpOnly; Secure; Max-Age=99999999999999999999999"),
                    86400},
        CaptureCase{"AttributeNamesIgnoreCase",
                    set_cookie(std::string("__Host-corvala_session=") + token + ";path=/;httponly;SECURE;max-age=60"),
                    60},
        CaptureCase{"LastMaxAgeCounts", set_cookie(good + "; Max-Age=0; Max-Age=120"), 120},
        CaptureCase{"EmptyDomainIgnored", set_cookie(good + "; Domain="), 3600},
        CaptureCase{"OtherCookiesIgnored",
                    {"Set-Cookie: theme=dark; Path=/", "Content-Type: application/json", "set-cookie: " + good},
                    3600},
        CaptureCase{"FieldWithNonPrintableByteSkipped",
                    {"Set-Cookie: " + good + "; Comment=\x01", "Set-Cookie: " + good},
                    3600},
        CaptureCase{"FieldWithNonAsciiSkipped", {"Set-Cookie: " + good + "; x=中", "Set-Cookie: " + good}, 3600},
        CaptureCase{"TwoSessionCookies", {"Set-Cookie: " + good, "Set-Cookie: " + good}, std::nullopt, no_valid_state},
        CaptureCase{"NoSetCookie", {"Content-Type: application/json"}, std::nullopt, no_valid_state},
        CaptureCase{
            "NameInOtherCase",
            set_cookie(std::string("__host-corvala_session=") + token + "; Path=/; HttpOnly; Secure; Max-Age=60"),
            std::nullopt, no_valid_state},
        CaptureCase{"NoPath",
                    set_cookie(std::string("__Host-corvala_session=") + token + "; HttpOnly; Secure; Max-Age=60"),
                    std::nullopt, no_valid_state},
        CaptureCase{"OtherPath", set_cookie(good + "; Path=/api"), std::nullopt, no_valid_state},
        CaptureCase{"Domain", set_cookie(good + "; Domain=example.com"), std::nullopt, no_valid_state},
        CaptureCase{"NoHttpOnly",
                    set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; Secure; Max-Age=60"),
                    std::nullopt, no_valid_state},
        CaptureCase{"NoSecure",
                    set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Max-Age=60"),
                    std::nullopt, no_valid_state},
        CaptureCase{"TokenOf15",
                    set_cookie("__Host-corvala_session=0123456789abcde; Path=/; HttpOnly; Secure; Max-Age=60"),
                    std::nullopt, no_valid_state},
        CaptureCase{
            "TokenOf257",
            set_cookie("__Host-corvala_session=" + std::string(257, 'a') + "; Path=/; HttpOnly; Secure; Max-Age=60"),
            std::nullopt, no_valid_state},
        CaptureCase{"TokenWithDot",
                    set_cookie("__Host-corvala_session=0123456789.abcdef; Path=/; HttpOnly; Secure; Max-Age=60"),
                    std::nullopt, no_valid_state},
        CaptureCase{"BadFirstCookieDecidesBeforeASecond",
                    {"Set-Cookie: " + good + "; Path=/x", "Set-Cookie: " + good},
                    std::nullopt,
                    no_valid_state},
        CaptureCase{"NoMaxAge",
                    set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Secure"),
                    std::nullopt, expired_state},
        CaptureCase{"ExpiresOnly",
                    set_cookie(std::string("__Host-corvala_session=") + token +
                               "; Path=/; HttpOnly; Secure; Expires=Wed, 21 Oct 2037 07:28:00 GMT"),
                    std::nullopt, expired_state},
        CaptureCase{
            "MaxAgeZero",
            set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Secure; Max-Age=0"),
            std::nullopt, expired_state},
        CaptureCase{
            "MaxAgeNegative",
            set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Secure; Max-Age=-5"),
            std::nullopt, expired_state},
        CaptureCase{
            "MaxAgeNotANumber",
            set_cookie(std::string("__Host-corvala_session=") + token + "; Path=/; HttpOnly; Secure; Max-Age=1h"),
            std::nullopt, expired_state}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST_F(LoginSessionTest, TokensOf16And256CharactersAreAccepted) {
  // Both ends of the allowed range; the table above refuses 15 and 257. The same session is used
  // twice, so the second capture also replaces the first.
  for (std::size_t length : {16u, 256u}) {
    const std::string value(length, 'Z');
    auto captured = capture_login_state(session,
                                        gateway_test::head_lines(set_cookie("__Host-corvala_session=" + value +
                                                                            "; Path=/; HttpOnly; Secure; Max-Age=60")),
                                        now);
    ASSERT_TRUE(captured.has_value()) << length;
    EXPECT_EQ(session.cached->token, value);
  }
}

TEST_F(LoginSessionTest, ExpirySaturatesAtTheLargestTime) {
  // Adding 3600 here would wrap around to 3589, and the fresh state would look long expired. The
  // sum is held at the largest value instead.
  now = std::numeric_limits<std::uint64_t>::max() - 10;
  ASSERT_TRUE(capture_login_state(session, gateway_test::head_lines(set_cookie(good)), now).has_value());
  EXPECT_EQ(session.cached->expires, std::numeric_limits<std::uint64_t>::max());
}

TEST_F(LoginSessionTest, AFailedWriteLeavesTheSessionClearing) {
  store_saved(saved(now + 100));
  fail([&](auto& f) { f.fail_write = {target}; });
  auto captured = capture_login_state(session, gateway_test::head_lines(set_cookie(good)), now);
  ASSERT_FALSE(captured.has_value());
  EXPECT_EQ(captured.error(), "系统未能安全保存登录状态，请重试登录");
  // After a failed write it is uncertain what the store holds, so the session demands a deletion
  // before it gives out a cookie again.
  EXPECT_TRUE(session.clear_pending);
  // The generation advances although the capture failed, so whoever remembers the old number can
  // see that the state has changed.
  EXPECT_EQ(session.generation, 1u);
  EXPECT_EQ(login_cookie_header(session, now).error(), "登录状态尚未清除，请重试退出或重新登录");
  EXPECT_EQ(stored_login_cookie(session, now).error(), "登录状态尚未安全清除");

  fail([](auto&) {});
  // A working store is not enough by itself; the deletion that succeeds here is what lifts the
  // block.
  ASSERT_TRUE(forget_login_state(session).has_value());
  EXPECT_EQ(login_cookie_header(session, now).value(), std::nullopt);
}

// ---- readers ---------------------------------------------------------------------------------

TEST_F(LoginSessionTest, BothReadersGiveTheCookieOfAValidStoredState) {
  store_saved(saved(now + 600, alice));
  EXPECT_EQ(login_cookie_header(session, now).value(), std::string("__Host-corvala_session=") + token);
  EXPECT_EQ(stored_login_cookie(session, now).value(), std::string("__Host-corvala_session=") + token);
  EXPECT_EQ(current_session_account(session).value(), alice);
  // Reading and loading a valid record leave the generation alone; it advances when a state is
  // captured or deleted.
  EXPECT_EQ(session.generation, 0u);
}

TEST_F(LoginSessionTest, TheSlotIsConsultedOncePerProcess) {
  store_saved(saved(now + 600));
  ASSERT_TRUE(login_cookie_header(session, now).value().has_value());
  // The new text is not a valid record. Had the reader gone back to the store, it would have found
  // no usable state, so the unchanged cookie must come from the cached copy.
  store->put(target, "changed behind our back");
  EXPECT_EQ(login_cookie_header(session, now).value(), std::string("__Host-corvala_session=") + token);
}

TEST_F(LoginSessionTest, AnExpiredStateIsDeletedByTheStrictReaderOnly) {
  // An expiry equal to now already counts as expired for login_cookie_header.
  store_saved(saved(now, alice));
  // stored_login_cookie does not check the expiry, so it still gives the cookie, and the record
  // stays until the strict reader runs.
  EXPECT_EQ(stored_login_cookie(session, now).value(), std::string("__Host-corvala_session=") + token);
  EXPECT_EQ(current_session_account(session).value(), alice);
  EXPECT_TRUE(store->peek(target).has_value());

  EXPECT_EQ(login_cookie_header(session, now).value(), std::nullopt);
  EXPECT_FALSE(store->peek(target).has_value());
  EXPECT_EQ(session.generation, 1u);
}

TEST_F(LoginSessionTest, TheStrictReaderRefusesAnExpiredStateOnFirstLoad) {
  // Unlike the test above, no other reader has loaded the record before. Loading and expiry
  // together still advance the generation only once.
  store_saved(saved(now - 1));
  EXPECT_EQ(login_cookie_header(session, now).value(), std::nullopt);
  EXPECT_FALSE(store->peek(target).has_value());
  EXPECT_EQ(session.generation, 1u);
}

struct StoredCase {
  const char* name;
  // A function and not a finished text, because the scope and the time belong to the fixture,
  // which does not exist yet when the cases are listed.
  std::function<std::string(const std::string& scope, std::uint64_t now)> text;
};

class InvalidStoredState : public LoginSessionTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(InvalidStoredState, IsDeletedOnFirstLoadByEitherReader) {
  for (bool strict : {false, true}) {
    // A session consults the slot only once, so each reader needs a new one to meet the invalid
    // record on its first load.
    session = fresh_session();
    store_text(GetParam().text(scope, now));
    auto cookie = strict ? login_cookie_header(session, now) : stored_login_cookie(session, now);
    ASSERT_TRUE(cookie.has_value()) << cookie.error();
    // An invalid record is answered as no login and not as an error, provided that its deletion
    // succeeds.
    EXPECT_EQ(*cookie, std::nullopt);
    EXPECT_FALSE(store->peek(target).has_value());
    EXPECT_EQ(session.generation, 1u);
    EXPECT_FALSE(session.clear_pending);
  }
}

// Each case spoils one property of an otherwise acceptable record, apart from the text that is not
// a record at all. ClockSetBack expires at now + 86401, one second beyond what a capture at this
// time could have written, so the clock must have moved back since.
INSTANTIATE_TEST_SUITE_P(
    Records, InvalidStoredState,
    testing::Values(StoredCase{"ClockSetBack", [](auto& s, auto n) { return stored_text(s, n + 86401); }},
                    StoredCase{"OtherScope", [](auto&, auto n) { return stored_text(std::string(64, 'a'), n + 60); }},
                    StoredCase{"ScopeInCapitals",
                               [](auto& s, auto n) {
                                 std::string upper = s;
                                 // toupper is undefined for negative values other than EOF, which
                                 // a plain char can hold, hence the cast to unsigned char.
                                 for (char& c : upper)
                                   c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                 return stored_text(upper, n + 60);
                               }},
                    StoredCase{"ExpiresZero", [](auto& s, auto) { return stored_text(s, 0); }},
                    StoredCase{"VersionTwo",
                               [](auto& s, auto n) {
                                 std::string text = stored_text(s, n + 60);
                                 // The searched text is 11 characters long, so exactly the key and
                                 // its digit are replaced.
                                 return text.replace(text.find("\"version\":1"), 11, "\"version\":2");
                               }},
                    StoredCase{"OtherCookieName",
                               [](auto& s, auto n) {
                                 std::string text = stored_text(s, n + 60);
                                 return text.replace(text.find("__Host-"), 7, "__Secure-");
                               }},
                    StoredCase{"NotARecord", [](auto&, auto) { return std::string("not json"); }},
                    StoredCase{"RepeatedKey",
                               [](auto& s, auto n) {
                                 std::string text = stored_text(s, n + 60);
                                 // Position 1 is just after the opening brace, so the record names
                                 // token twice, which a lenient parser would accept.
                                 return text.insert(1, std::string(R"("token":"x",)"));
                               }}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(LoginSessionTest, ARecordAtTheOneDayLimitIsKept) {
  // The last expiry still accepted: 86400 seconds ahead is kept, while ClockSetBack with 86401 is
  // deleted.
  store_text(stored_text(scope, now + 86400));
  EXPECT_TRUE(login_cookie_header(session, now).value().has_value());
}

TEST_F(LoginSessionTest, AnUndeletableInvalidStateBlocksEveryReaderUntilADeletionSucceeds) {
  store_text("not json");
  fail([&](auto& f) { f.fail_remove = {target}; });
  // The first read finds the invalid record and fails to delete it. The next one no longer tries
  // and only reports that clearing is pending, which is why the texts differ.
  EXPECT_EQ(login_cookie_header(session, now).error(), delete_failed);
  EXPECT_EQ(login_cookie_header(session, now).error(), "登录状态尚未清除，请重试退出或重新登录");
  EXPECT_EQ(stored_login_cookie(session, now).error(), "登录状态尚未安全清除");
  EXPECT_EQ(current_session_account(session).error(), "登录状态尚未安全清除");
  // Forgetting does try the deletion again, so it returns the store's failure and not the text for
  // a pending clean-up.
  EXPECT_EQ(forget_login_state(session).error(), delete_failed);

  fail([](auto&) {});
  ASSERT_TRUE(forget_login_state(session).has_value());
  EXPECT_EQ(login_cookie_header(session, now).value(), std::nullopt);
}

TEST_F(LoginSessionTest, AReadFailureIsPassedOnAndRetriedLater) {
  store_saved(saved(now + 60));
  fail([&](auto& f) { f.fail_read = {target}; });
  EXPECT_EQ(login_cookie_header(session, now).error(), "无法读取系统保护的登录状态");
  // A failed read is not taken for an empty slot: loaded stays false, so the next call consults
  // the store again and finds the record.
  EXPECT_FALSE(session.loaded);
  fail([](auto&) {});
  EXPECT_TRUE(login_cookie_header(session, now).value().has_value());
}

TEST_F(LoginSessionTest, AnInvalidStoredAccountIsNotReported) {
  // The capitals make the id invalid. The caller is told that there is no account, not that
  // reading failed.
  store_saved(saved(now + 60, SessionAccount{"6F1C2A4E-9B3D-4C5E-8F7A-0B1C2D3E4F5A", "alice"}));
  EXPECT_EQ(current_session_account(session).value(), std::nullopt);
}

// ---- forgetting and binding ------------------------------------------------------------------

TEST_F(LoginSessionTest, ForgettingDeletesAndAdvancesTheGeneration) {
  store_saved(saved(now + 60));
  ASSERT_TRUE(forget_login_state(session).has_value());
  EXPECT_FALSE(store->peek(target).has_value());
  EXPECT_EQ(session.generation, 1u);
  // The reader that ignores expiry is used on purpose: an empty answer from it can only mean that
  // the state is gone.
  EXPECT_EQ(stored_login_cookie(session, now).value(), std::nullopt);
}

TEST_F(LoginSessionTest, BindingWritesTheAccountAndReadsItBack) {
  ASSERT_TRUE(capture_login_state(session, gateway_test::head_lines(set_cookie(good)), now).has_value());
  ASSERT_TRUE(bind_session_account(session, alice).has_value());
  // Binding changes only the account. The token and the expiry of now + 3600 stay as captured, so
  // it does not prolong the login.
  EXPECT_EQ(store->peek(target),
            stored_text(scope, now + 3600, R"({"id":"6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a","username":"alice"})"));
  // Still the 1 from the capture: binding an account does not count as a change of session.
  EXPECT_EQ(session.generation, 1u);
  EXPECT_EQ(current_session_account(session).value(), alice);
}

TEST_F(LoginSessionTest, BindingTheSameAccountWritesNothingAndANewNameRewrites) {
  store_saved(saved(now + 60, alice));
  // Taken after the setup, so that only writes made by the binding are compared.
  const std::size_t writes = store->write_calls();
  ASSERT_TRUE(bind_session_account(session, alice).has_value());
  EXPECT_EQ(store->write_calls(), writes);

  // The id decides who owns the session. With the same id a new username is accepted and costs one
  // write.
  ASSERT_TRUE(bind_session_account(session, SessionAccount{alice.id, "alice-renamed"}).has_value());
  EXPECT_EQ(store->write_calls(), writes + 1);
  EXPECT_EQ(current_session_account(session).value()->username, "alice-renamed");
}

TEST_F(LoginSessionTest, BindingRefusesWhatItCannotSafelyStore) {
  const SessionAccount bob{"1b2c3d4e-5f60-4718-8293-a4b5c6d7e8f9", "bob"};
  // Nothing is stored yet, so there is no session that an account could belong to.
  EXPECT_EQ(bind_session_account(session, alice).error(), "当前会话已经失效");
  store_saved(saved(now + 60, alice));
  // The call above has already loaded the empty slot, and a session does not look again, so a new
  // one is needed to see the record.
  session = fresh_session();
  EXPECT_EQ(bind_session_account(session, SessionAccount{"not-a-uuid", "x"}).error(), "服务端账号身份无效");
  EXPECT_EQ(bind_session_account(session, SessionAccount{alice.id, ""}).error(), "服务端账号身份无效");
  const auto before = store->peek(target);
  // A different id is refused before anything is written; a session does not change owners through
  // binding.
  EXPECT_EQ(bind_session_account(session, bob).error(), "会话账号身份不一致");
  EXPECT_EQ(store->peek(target), before);

  // The store keeps something other than what it was given, and only reading the record back
  // reveals it. The text therefore differs from that of a write that fails outright.
  fail([&](auto& f) { f.alter_write = {target}; });
  EXPECT_EQ(bind_session_account(session, SessionAccount{alice.id, "renamed"}).error(), "账号归属尚未安全保存");
  ASSERT_TRUE(session.cached.has_value());
  // The cached copy keeps the old account, so memory does not claim a name that was not confirmed
  // as stored.
  EXPECT_EQ(session.cached->account, alice);
  fail([&](auto& f) { f.fail_write = {target}; });
  EXPECT_EQ(bind_session_account(session, SessionAccount{alice.id, "renamed"}).error(),
            "系统未能安全保存登录状态，请重试登录");
  // None of the refused or failed bindings advances the generation.
  EXPECT_EQ(session.generation, 0u);
}

TEST_F(LoginSessionTest, BindingAnExpiredStateFindsNoSession) {
  store_saved(saved(now + 60));
  // Time now equals the expiry. Binding receives no time as an argument, so it must take it from
  // the session's clock.
  now += 60;
  EXPECT_EQ(bind_session_account(session, alice).error(), "当前会话已经失效");
  EXPECT_FALSE(store->peek(target).has_value());
}

TEST(ResetLoginSession, TakesTheLockAndForgets) {
  auto slot = secure_store::memory_login_slot();
  // As in a real sign-out, the content does not matter: the entry is deleted without being a valid
  // record.
  ASSERT_TRUE(slot->write("anything").has_value());
  auto client = build_service_client("https://api.example.com/", std::nullopt, slot).value();
  ASSERT_TRUE(reset_login_session(*client).has_value());
  EXPECT_EQ(slot->read().value(), std::nullopt);
  // Taking the lock here also shows that reset_login_session has released it.
  auto session = lock_login_session(*client);
  EXPECT_EQ(session->generation, 1u);
  // After a deletion the session knows that the slot is empty, so it counts as loaded and need not
  // read it again.
  EXPECT_TRUE(session->loaded);
}

}  // namespace
}  // namespace corvala::backend

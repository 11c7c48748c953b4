// Every step a secret takes, from the credential store to the request on the wire, holds it in a buffer
// that is zeroed when released. Checked at compile time: a step that went back to std::string fails the build.

#include "backend/login_session.h"
#include "backend/request_rules.h"
#include "backend/session_cookie.h"
#include "common/https_client.h"
#include "common/record_json.h"
#include "platform/credentials/credential_store.h"
#include "secure_store/credential_slot.h"
#include "secure_store/lifecycle_record.h"
#include "secure_store/recovery_credentials.h"
#include "secure_store/saved.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace corvala::backend {
namespace {

using common::SecretText;
template <typename T>
using Read = decltype(std::declval<T&>().read(std::declval<std::string_view>()));
using Answer = std::expected<std::optional<SecretText>, std::string>;

// Out of the keyring and out of a slot.
static_assert(std::is_same_v<Read<credentials::CredentialStore>, Answer>);
static_assert(std::is_same_v<decltype(std::declval<secure_store::CredentialSlot&>().read()), Answer>);

// The stored records, written and read.
static_assert(std::is_same_v<decltype(secure_store::serialize_saved(std::declval<const secure_store::Saved&>())),
                             std::expected<SecretText, std::string>>);
static_assert(std::is_same_v<
              decltype(secure_store::serialize_lifecycle_record(std::declval<const secure_store::LifecycleRecord&>())),
              std::expected<SecretText, std::string>>);
static_assert(std::is_same_v<decltype(std::move(std::declval<common::record_json::RecordWriter>()).finish()),
                             std::expected<SecretText, std::string>>);
static_assert(std::is_same_v<decltype(secure_store::Saved::token), SecretText>);
static_assert(std::is_same_v<decltype(secure_store::AccountProof::token), SecretText>);
static_assert(std::is_same_v<decltype(SessionCookie::token), SecretText>);

// The Cookie field and the bodies on their way to libcurl.
static_assert(std::is_same_v<decltype(login_cookie_header(std::declval<LoginSession&>(), 0)), Answer>);
static_assert(std::is_same_v<decltype(stored_login_cookie(std::declval<LoginSession&>(), 0)), Answer>);
static_assert(std::is_same_v<decltype(serialize_request_body(std::declval<const nlohmann::json&>())),
                             std::expected<SecretText, std::string>>);
static_assert(std::is_same_v<decltype(common::HttpsRequest::cookie), std::optional<SecretText>>);
static_assert(std::is_same_v<decltype(common::HttpsRequest::body), std::optional<SecretText>>);

// The body the service receives, written straight into the zeroed buffer: compact, keys in
// byte order, only the escapes JSON requires, and text that is not UTF-8 refused.
TEST(RequestBody, IsWrittenCompactWithMinimalEscapes) {
  const nlohmann::json body = {
      {"password", "p\"w\\\n\u00e9/\x01"}, {"phone", "13812345678"}, {"a", {1, true, nullptr}}};
  EXPECT_EQ(serialize_request_body(body).value(),
            R"({"a":[1,true,null],"password":"p\"w\\\né/\u0001","phone":"13812345678"})");
  EXPECT_EQ(serialize_request_body(nlohmann::json{{"password", "\xFF"}}).error(), "请求格式无效");
}

}  // namespace
}  // namespace corvala::backend

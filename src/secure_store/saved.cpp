#include "secure_store/saved.h"

#include "common/record_json.h"
#include "common/uuid.h"

#include <array>
#include <limits>

namespace corvala::secure_store {

namespace rj = common::record_json;

namespace {

constexpr std::array<rj::Field, 6> saved_fields{{
    {"version", true},
    {"scope", true},
    {"name", true},
    {"token", true},
    {"expires", true},
    {"account", false},
}};

constexpr std::array<rj::Field, 2> account_fields{{
    {"id", true},
    {"username", true},
}};

std::expected<SessionAccount, std::string> read_account(const rj::Value& value) {
  auto fields = rj::match_fields(value, {account_fields, rj::ExtraKeys::skip});
  if (!fields) return std::unexpected("account: " + fields.error());
  SessionAccount account;
  auto id = rj::read_string((*fields)[0]);
  if (!id) return std::unexpected("account.id: " + id.error());
  auto username = rj::read_string((*fields)[1]);
  if (!username) return std::unexpected("account.username: " + username.error());
  account.id = std::move(*id);
  account.username = std::move(*username);
  return account;
}

}  // namespace

bool is_valid_session_account(const SessionAccount& account) {
  return common::is_canonical_identifier(account.id) && !account.username.empty() && account.username.size() <= 128;
}

std::expected<std::string, std::string> serialize_saved(const Saved& saved) {
  rj::RecordWriter writer;
  writer.begin_object()
      .key("version").integer(saved.version)
      .key("scope").string(saved.scope)
      .key("name").string(saved.name)
      .key("token").string(saved.token)
      .key("expires").integer(saved.expires)
      .key("account");
  if (saved.account) {
    writer.begin_object().key("id").string(saved.account->id).key("username").string(saved.account->username).end_object();
  } else {
    writer.null();
  }
  writer.end_object();
  return std::move(writer).finish();
}

std::expected<Saved, std::string> deserialize_saved(std::string_view text) {
  auto root = rj::parse(text);
  if (!root) return std::unexpected(root.error());
  auto fields = rj::match_fields(*root, {saved_fields, rj::ExtraKeys::skip});
  if (!fields) return std::unexpected(fields.error());
  const auto& f = *fields;

  Saved saved;
  auto version = rj::read_integer(f[0], std::numeric_limits<std::uint8_t>::max());
  if (!version) return std::unexpected("version: " + version.error());
  auto scope = rj::read_string(f[1]);
  if (!scope) return std::unexpected("scope: " + scope.error());
  auto name = rj::read_string(f[2]);
  if (!name) return std::unexpected("name: " + name.error());
  auto token = rj::read_string(f[3]);
  if (!token) return std::unexpected("token: " + token.error());
  auto expires = rj::read_integer(f[4], std::numeric_limits<std::uint64_t>::max());
  if (!expires) return std::unexpected("expires: " + expires.error());
  if (!rj::is_absent(f[5])) {
    auto account = read_account(*f[5]);
    if (!account) return std::unexpected(account.error());
    saved.account = std::move(*account);
  }
  saved.version = static_cast<std::uint8_t>(*version);
  saved.scope = std::move(*scope);
  saved.name = std::move(*name);
  saved.token = std::move(*token);
  saved.expires = *expires;
  return saved;
}

}  // namespace corvala::secure_store

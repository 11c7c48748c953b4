/*
 * Converts the login-state record to and from JSON through one shared format table, and makes the
 * deliberate copy of it. Reading settles only the form, so a caller still has to check version,
 * scope, expiry and account before relying on the values.
 */
#include "secure_store/saved.h"

#include "common/record_format.h"
#include "common/uuid.h"

namespace corvala::secure_store {

namespace rj = common::record_json;

namespace {

// Keys the record does not describe are skipped, at both levels.
const rj::RecordFormat<Saved>& saved_format() {
  static const rj::RecordFormat<SessionAccount> account{
      {rj::text_field("id", &SessionAccount::id), rj::text_field("username", &SessionAccount::username)},
      rj::ExtraKeys::skip};
  static const rj::RecordFormat<Saved> saved{{
                                                 rj::integer_field("version", &Saved::version),
                                                 rj::text_field("scope", &Saved::scope),
                                                 rj::text_field("name", &Saved::name),
                                                 rj::secret_text_field("token", &Saved::token),
                                                 rj::integer_field("expires", &Saved::expires),
                                                 rj::record_field("account", &Saved::account, account),
                                             },
                                             rj::ExtraKeys::skip};
  return saved;
}

}  // namespace

// The length is counted in bytes, not characters: 42 three-byte characters make 126 bytes and
// pass, 43 make 129 and fail.
bool is_valid_session_account(const SessionAccount& account) {
  return common::is_canonical_identifier(account.id) && !account.username.empty() && account.username.size() <= 128;
}

// The token is duplicated through its own clone, the other fields by plain copy. A field added to
// the record must be added here too, or the copy silently gets its default.
Saved Saved::clone() const {
  return {
      .version = version, .scope = scope, .name = name, .token = token.clone(), .expires = expires, .account = account};
}

std::expected<common::SecretText, std::string> serialize_saved(const Saved& saved) {
  return rj::write_record(saved, saved_format());
}

std::expected<Saved, std::string> deserialize_saved(std::string_view text) {
  return rj::read_record(text, saved_format());
}

}  // namespace corvala::secure_store

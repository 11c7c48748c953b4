/*
 * Lists stored credentials by prefix, then either deletes the session ones that are not kept or
 * reports whether a recovery one exists. The purge checks and deletes in one pass, so a bad name
 * late in the list stops it after earlier deletions.
 */
#include "secure_store/session_purge.h"

#include "common/try.h"
#include "common/utf8.h"
#include "secure_store/credential_slot.h"

#include <algorithm>

namespace corvala::secure_store {

namespace {

constexpr std::size_t max_listed_entries = 4096;
// A listed name must fit, with its terminator, in 4096 UTF-16 units; UTF-8 needs at least as many bytes.
constexpr std::size_t max_name_bytes = 4095 * 3;

// Counts lead bytes and skips continuation bytes. A four-byte sequence needs a surrogate pair and
// counts as 2: a two-byte letter followed by a four-byte symbol gives 3. The count holds only for
// valid UTF-8, so validity is tested first.
std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xc0) != 0x80) units += c >= 0xf0 ? 2 : 1;
  }
  return units;
}

}  // namespace

std::expected<void, std::string> purge_session_credentials(const SharedStore& store,
                                                           std::span<const std::string> kept) {
  auto listed = store->enumerate(session_target_prefix);
  if (!listed) return std::unexpected("无法列出本应用的系统凭据");
  if (listed->size() > max_listed_entries) return std::unexpected("系统凭据清单无效");

  for (const auto& entry : *listed) {
    if (!entry) return std::unexpected("系统凭据清单无效");
    const std::string& name = *entry;
    if (name.size() > max_name_bytes || !common::is_valid_utf8(name) || utf16_units(name) > 4095) {
      return std::unexpected("系统凭据名称无效");
    }
    // Names outside the prefix or without a proper scope after it are passed over, not treated as
    // errors.
    if (!name.starts_with(session_target_prefix)) continue;
    const std::string_view scope = std::string_view(name).substr(session_target_prefix.size());
    if (!is_scope_text(scope)) continue;
    if (std::find(kept.begin(), kept.end(), scope) != kept.end()) continue;

    auto slot = open_session_slot(store, scope);
    CORVALA_TRY((*slot)->remove());
    auto read_back = CORVALA_TRY((*slot)->read());
    if (read_back) return std::unexpected("系统凭据删除后仍可读取");
  }
  return {};
}

// An empty list gives false; a failed listing is an error, never a "no".
std::expected<bool, std::string> has_recovery_credentials(const SharedStore& store) {
  auto listed = store->enumerate(recovery_target_prefix);
  if (!listed) return std::unexpected("系统恢复凭据无法检查");
  return std::any_of(listed->begin(), listed->end(), [](const auto& target) { return target.has_value(); });
}

}  // namespace corvala::secure_store

/*
 * Asks the update server once and reports the running version together with any newer release, as
 * a struct or as JSON. Inner causes of failure are replaced by the user's texts.
 */
#include "update/update_check.h"

#include "common/utf8.h"
#include "update/update_texts.h"

namespace corvala::update {

nlohmann::ordered_json update_info_to_json(const UpdateInfo& info) {
  nlohmann::ordered_json json;
  json["currentVersion"] = info.currentVersion;
  // A missing value is written as null, so the key is present either way.
  json["availableVersion"] = info.availableVersion ? nlohmann::ordered_json(*info.availableVersion) : nullptr;
  json["notes"] = info.notes ? nlohmann::ordered_json(*info.notes) : nullptr;
  json["platform"] = info.platform;
  return json;
}

std::expected<UpdateInfo, std::string> native_check_update(const UpdaterSettings& settings,
                                                           std::string_view current_version) {
  auto updater = make_updater(settings, current_version);
  if (!updater) return std::unexpected(std::string(texts::updater_unavailable));
  auto release = check_for_release(*updater);
  if (!release) return std::unexpected(std::string(texts::server_unreachable));

  UpdateInfo info;
  info.currentVersion = common::semver_to_text(updater->current_version);
  // An empty inner value means nothing newer, and leaves availableVersion and notes unset.
  if (*release) {
    info.availableVersion = (*release)->version_text;
    // Trimming serves only this test; the notes are kept as they came.
    if ((*release)->notes && !common::trim_unicode_white_space((*release)->notes.value()).empty())
      info.notes = (*release)->notes;
  }
  return info;
}

}  // namespace corvala::update

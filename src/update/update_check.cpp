#include "update/update_check.h"

#include <cstdint>

#include "update/update_texts.h"

namespace corvala::update {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when the text holds nothing but Unicode white space. The text is valid UTF-8 (it came out of
// the JSON reader), so each sequence is read by its lead byte.
bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (!is_white_space(c)) return false;
    i += length;
  }
  return true;
}

}  // namespace

nlohmann::ordered_json update_info_to_json(const UpdateInfo& info) {
  nlohmann::ordered_json json;
  json["currentVersion"] = info.currentVersion;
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
  if (*release) {
    info.availableVersion = (*release)->version_text;
    if ((*release)->notes && !is_blank((*release)->notes.value())) info.notes = (*release)->notes;
  }
  return info;
}

}  // namespace corvala::update

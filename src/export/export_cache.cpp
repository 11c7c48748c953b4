/*
 * Names the temporary PDFs of the export cache and removes the cache folder. The clean-up first
 * advances the generation, so that running jobs fail their later checks, and then goes on only if
 * no job is registered. It deletes after the folder proves to be a real directory and every entry
 * has passed the name and type check. A folder that is already absent counts as success.
 */
#include "export/export_cache.h"

#include "common/uuid.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace corvala::exports {

namespace {

constexpr std::string_view temp_pdf_prefix = "selvane-pdf-";
constexpr std::string_view temp_pdf_suffix = ".pdf";

enum class Presence { absent, present, unreadable };

// Whether the folder exists, following links. Only a path that plainly is not there counts as
// absent: an account's files must not stay behind because their folder could not be read.
Presence folder_presence(const std::filesystem::path& dir) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0) return Presence::present;
  // ENOTDIR means that a parent in the path is no directory, so nothing can exist below it. Other
  // errors, such as a denied permission, prove nothing.
  return errno == ENOENT || errno == ENOTDIR ? Presence::absent : Presence::unreadable;
}

// Every entry must be one of our temporary PDFs, a plain file, before anything is deleted.
std::expected<void, std::string> check_entries(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::directory_iterator entries(dir, error);
  if (error) return std::unexpected(cache_uncheckable_text);
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return std::unexpected(cache_uncheckable_text);
    // Looks at the entry itself: a symbolic link with a matching name is no regular file and stops
    // the clean-up.
    const auto status = entries->symlink_status(error);
    if (error) return std::unexpected(cache_uncheckable_text);
    if (!is_temp_pdf_file_name(entries->path().filename().native()) || !std::filesystem::is_regular_file(status)) {
      return std::unexpected("成果目录中存在无法确认归属的文件，未删除");
    }
  }
  // A failed increment yields the end iterator, so the loop stops before its own check and the
  // error is still pending here.
  if (error) return std::unexpected(cache_uncheckable_text);
  return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> export_cache_dir(const std::filesystem::path& install_data_dir) {
  if (install_data_dir.empty()) return std::unexpected(cache_dir_unknown_text);
  return install_data_dir / "corvala-exports";
}

std::string temp_pdf_file_name() {
  return std::string(temp_pdf_prefix) + common::new_identifier() + std::string(temp_pdf_suffix);
}

bool is_temp_pdf_file_name(std::string_view name) {
  // With 12 + 36 + 4 = 52 characters required, prefix and suffix cannot overlap and the cut below
  // is exactly the UUID part.
  if (name.size() != temp_pdf_prefix.size() + 36 + temp_pdf_suffix.size()) return false;
  if (!name.starts_with(temp_pdf_prefix) || !name.ends_with(temp_pdf_suffix)) return false;
  const auto uuid_text = name.substr(temp_pdf_prefix.size(), 36);
  const auto uuid = common::parse_uuid(uuid_text);
  return uuid && common::format_uuid(*uuid) == uuid_text;
}

std::expected<void, std::string> clean_export_cache(ExportJobRegistry& registry,
                                                    const std::filesystem::path& install_data_dir) {
  auto held = registry.lock();
  if (!held) return std::unexpected(registry_unusable_text);
  const auto dir = export_cache_dir(install_data_dir);
  if (!dir) return std::unexpected(dir.error());

  // Stays advanced even when the clean-up gives up below, so a retry finds the earlier jobs
  // already invalidated.
  ++(*held)->generation;
  if (!(*held)->jobs.empty()) return std::unexpected("已停止导出，等待系统结束写入后重试清理");

  switch (folder_presence(*dir)) {
    case Presence::absent: return {};
    case Presence::unreadable: return std::unexpected(cache_uncheckable_text);
    case Presence::present: break;
  }
  struct stat own {};
  // folder_presence followed links; lstat does not, so a link to a directory is refused.
  if (::lstat(dir->c_str(), &own) != 0) return std::unexpected(cache_uncheckable_text);
  if (!S_ISDIR(own.st_mode)) return std::unexpected(cache_misplaced_text);

  if (auto checked = check_entries(*dir); !checked) return checked;

  std::error_code error;
  std::filesystem::remove_all(*dir, error);
  if (error) return std::unexpected("成果缓存删除尚未完成");
  if (folder_presence(*dir) != Presence::absent) return std::unexpected("成果缓存仍存在，清理待重试");
  return {};
}

}  // namespace corvala::exports

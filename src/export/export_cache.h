#pragma once
// The export cache: the private folder where the web view writes a PDF before it is copied to
// the place the user chose, and its clean-up when an account's local data is cleared.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "export/export_job_registry.h"

namespace corvala::exports {

inline constexpr const char* cache_dir_unknown_text = "无法读取成果临时目录";
inline constexpr const char* cache_uncheckable_text = "成果缓存无法检查";
inline constexpr const char* cache_misplaced_text = "成果缓存位置异常";

// The folder "corvala-exports" in the install data directory; an empty directory means the local
// data folder could not be determined. Only computes the path.
std::expected<std::filesystem::path, std::string> export_cache_dir(const std::filesystem::path& install_data_dir);

// "selvane-pdf-" + a new version-4 UUID in canonical text + ".pdf".
std::string temp_pdf_file_name();

// True for the names temp_pdf_file_name gives: the UUID part in canonical lower-case text.
bool is_temp_pdf_file_name(std::string_view name);

// Invalidates every PDF job started before the call and, when none is in flight, removes the
// folder if it holds nothing but temporary PDFs. Holds the registry lock for the whole call.
std::expected<void, std::string> clean_export_cache(ExportJobRegistry& registry,
                                                    const std::filesystem::path& install_data_dir);

}  // namespace corvala::exports

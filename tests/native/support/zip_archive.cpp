/*
 * Builds a ZIP archive by letting libzip write it to a file in a temporary folder, then returns
 * the file's bytes; the folder goes away with the function's scope.
 */
#include "support/zip_archive.h"

#include <stdexcept>

#include <zip.h>

#include "support/temp_directory.h"

namespace corvala::test {

std::vector<unsigned char> make_zip(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries,
                                    ZipMethod method) {
  TempDirectory folder;
  const auto path = folder.path() / "archive.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : entries) {
    if (name.ends_with('/')) {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so entries
    // must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes over the source only on success; after a failure it must be freed here.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed for " + name);
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (method == ZipMethod::store && zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) < 0) {
      zip_discard(archive);
      throw std::runtime_error("zip_set_file_compression failed for " + name);
    }
  }
  // Compression and writing happen here, so the file must not be read earlier.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  // libzip writes no file at all for an archive without entries.
  const std::string bytes = read_file(path).value_or("");
  return {bytes.begin(), bytes.end()};
}

}  // namespace corvala::test

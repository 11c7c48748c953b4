/*
 * Opens a ZIP archive in memory with libzip, then handles its entries one at a time in archive
 * order. For each entry the name is checked first, then its folders are made, and a file entry's
 * data is copied out last, so a refused name touches nothing on disk. The first failure ends the
 * loop and is returned as a text; what earlier entries wrote is not removed here.
 */
#include "update/zip_unpack.h"

#include <sys/stat.h>
#include <cerrno>
#include <memory>
#include <string_view>

#include <zip.h>

#include "common/try.h"
#include "update/new_file.h"

namespace corvala::update {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// The archive reads straight from `bytes` (the 0 tells libzip not to free them), so they must
// outlive the returned Archive.
std::expected<Archive, std::string> open_archive(std::span<const unsigned char> bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return std::unexpected("archive unreadable");
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it,
    // and freeing it here as well would free it twice.
    zip_source_free(source);
    return std::unexpected("archive unreadable");
  }
  return Archive(archive);
}

// A name is kept only when every component stays inside the folder.
bool confined(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  // Drops the one slash that marks a folder: "a/b/" is checked as "a" and "b", while "a//" still
  // leaves an empty component and is refused.
  if (name.back() == '/') name.remove_suffix(1);
  while (true) {
    auto end = name.find('/');
    auto component = name.substr(0, end);
    if (component.empty() || component == "." || component == "..") return false;
    if (end == std::string_view::npos) return true;
    name.remove_prefix(end + 1);
  }
}

std::expected<void, std::string> make_folders(const std::filesystem::path& root,
                                              const std::filesystem::path& relative) {
  std::filesystem::path at = root;
  for (const auto& component : relative) {
    at /= component;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected("folder not created");
    struct stat info {};
    // mkdir also reports EEXIST for a file or a symbolic link; lstat does not follow links, so a
    // link in place of a folder is refused rather than written through.
    if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::unexpected("folder not created");
  }
  return {};
}

std::expected<void, std::string> copy_entry(zip_t* archive, zip_uint64_t index, const std::filesystem::path& path) {
  Entry entry(zip_fopen_index(archive, index, 0));
  if (!entry) return std::unexpected("archive entry unreadable");
  auto file = CORVALA_TRY(NewFile::create(path, 0600));
  unsigned char buffer[64 * 1024];
  while (true) {
    zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
    // A negative count is an error, such as a checksum mismatch; zero is the end of the data.
    if (read < 0) return std::unexpected("archive entry damaged");
    if (read == 0) break;
    if (auto written = file.write({buffer, static_cast<std::size_t>(read)}); !written) return written;
  }
  return file.close();
}

}  // namespace

std::expected<std::vector<std::filesystem::path>, std::string> unpack_zip(std::span<const unsigned char> bytes,
                                                                          const std::filesystem::path& folder) {
  auto archive = CORVALA_TRY(open_archive(bytes));
  std::vector<std::filesystem::path> files;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* raw_name = zip_get_name(archive.get(), index, 0);
    if (raw_name == nullptr) return std::unexpected("archive entry unreadable");
    std::string_view name(raw_name);
    if (!confined(name)) return std::unexpected("archive entry leaves its folder");
    // For a folder entry ("a/b/") the parent path is the folder itself.
    std::filesystem::path relative(name);
    CORVALA_TRY(make_folders(folder, relative.parent_path()));
    // back() is valid because confined has already refused an empty name.
    if (name.back() == '/') continue;
    auto path = folder / relative;
    CORVALA_TRY(copy_entry(archive.get(), index, path));
    files.push_back(path);
  }
  return files;
}

}  // namespace corvala::update

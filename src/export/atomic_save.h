#pragma once
// Writing a file at a place the user chose without ever truncating what was there: the content
// goes to a new hidden sibling, is flushed to the device and then renamed over the destination.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include <sys/types.h>

namespace corvala::exports {

// The file-system calls of the save, replaceable so tests can make each one fail.
struct AtomicSaveFileOps {
  std::function<int(const char* path)> create_new;  // exclusive create for writing; a descriptor or -1
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> flush;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* folder)> sync_folder;  // makes the rename itself durable
};

// Who may read the saved file. A replaced file's permission bits are kept in both cases, except that
// owner-only data never becomes readable by others.
enum class SavedFileAccess {
  as_umask_allows,  // a new file as the process's umask allows
  owner_only,       // a new file 0600 (account data)
};

// The calls of the real file system.
const AtomicSaveFileOps& system_file_ops();

inline constexpr const char* save_location_invalid_text = "保存位置无效";
inline constexpr const char* save_folder_unwritable_text = "无法在所选目录保存文件";
inline constexpr const char* save_failed_text = "文件未能保存，原有文件未被截断；请检查空间或选择其他位置";

// Blocks on file input and output; run it off the main thread.
std::expected<void, std::string> save_file_atomically(const std::filesystem::path& destination,
                                                      std::span<const std::uint8_t> content,
                                                      SavedFileAccess access = SavedFileAccess::as_umask_allows,
                                                      const AtomicSaveFileOps& ops = system_file_ops());

}  // namespace corvala::exports

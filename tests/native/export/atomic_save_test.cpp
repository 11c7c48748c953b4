/*
 * Runs save_file_atomically against real temporary folders and checks the returned value, the
 * destination's content and mode, and the names left beside it. Faults come from copying
 * system_file_ops(), replacing one callable and passing the copy as the last argument, so the
 * other operations still reach the real file system. Failures are told apart by exact text: one
 * for an unusable path, one for a folder that takes no new file, and one for a later failure that
 * leaves the old file whole.
 */
#include "export/atomic_save.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "support/bytes.h"
#include "support/temp_directory.h"

namespace corvala::exports {
namespace {

using test::bytes_of;
using test::names_in;
using test::read_file;
using test::TempDirectory;
using test::write_file;

// At 38 bytes this is longer than "new", so a save that wrote over the file in place without
// cutting it would leave a visible tail.
constexpr std::string_view old_content = "the earlier export, which must survive";

TEST(AtomicSave, ReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
  TempDirectory folder;
  const auto destination = folder.path() / "我的成果.txt";
  write_file(destination, old_content);

  ASSERT_TRUE(save_file_atomically(destination, bytes_of("new")).has_value());

  EXPECT_EQ(read_file(destination), "new");
  // Comparing the whole listing, not just looking for the file, makes a leftover temporary file
  // show up as an extra name.
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"我的成果.txt"});
}

TEST(AtomicSave, WritesAOneByteFile) {
  TempDirectory folder;
  ASSERT_TRUE(save_file_atomically(folder.path() / "one", bytes_of("x")).has_value());
  EXPECT_EQ(read_file(folder.path() / "one"), "x");
}

TEST(AtomicSave, RepeatsPartialWritesUntilEverythingIsWritten) {
  TempDirectory folder;
  auto ops = system_file_ops();
  // Ignores the requested size and writes one byte, so the 20-byte text needs 20 successful calls.
  // A save that did not move its pointer on by the returned count would repeat the first letter.
  ops.write = [](int fd, const void* data, std::size_t) { return ::write(fd, data, 1); };

  ASSERT_TRUE(save_file_atomically(folder.path() / "slow", bytes_of("written byte by byte"),
                                   SavedFileAccess::as_umask_allows, ops)
                  .has_value());
  EXPECT_EQ(read_file(folder.path() / "slow"), "written byte by byte");
}

TEST(AtomicSave, KeepsTheReplacedFilesPermissionBits) {
  TempDirectory folder;
  // The umask belongs to the whole process. Fixing it at 022 makes the modes independent of the
  // caller's environment, and the old value is kept to be put back at the end.
  const mode_t umask_before = ::umask(022);
  using enum std::filesystem::perms;
  struct Case {
    const char* name;
    std::filesystem::perms before;
    SavedFileAccess access;
    std::filesystem::perms after;
  };
  // In octal the cases go 0600 to 0600, 0660 to 0660 and 0604 to 0600. Under umask 022 a file
  // newly created with 0660 would come out as 0640, so the second case fails unless the old mode
  // is applied explicitly.
  const Case cases[] = {
      {"private file stays private", owner_read | owner_write, SavedFileAccess::as_umask_allows,
       owner_read | owner_write},
      {"group-writable file stays so", owner_read | owner_write | group_read | group_write,
       SavedFileAccess::as_umask_allows, owner_read | owner_write | group_read | group_write},
      {"account data never opens to others", owner_read | owner_write | others_read, SavedFileAccess::owner_only,
       owner_read | owner_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto destination = folder.path() / "export.json";
    write_file(destination, old_content);
    // Set after writing, because the umask filters the mode at creation and because later cases
    // reuse the file the previous one left.
    std::filesystem::permissions(destination, c.before);

    ASSERT_TRUE(save_file_atomically(destination, bytes_of("new"), c.access).has_value());

    EXPECT_EQ(read_file(destination), "new");
    EXPECT_EQ(std::filesystem::status(destination).permissions(), c.after);
  }
  ::umask(umask_before);
}

TEST(AtomicSave, FlushesTheFolderAfterTheRenameAndReportsTheSaveDoneEvenWhenThatFails) {
  TempDirectory folder;
  const auto destination = folder.path() / "result.txt";
  std::vector<std::string> calls;
  auto ops = system_file_ops();
  ops.rename = [&](const char* from, const char* to) {
    calls.push_back("rename");
    return ::rename(from, to);
  };
  // Records the path and syncs nothing, while the rename above is recorded and also carried out.
  ops.sync_folder = [&](const char* path) {
    calls.push_back(std::string("sync ") + path);
    return 0;
  };
  ASSERT_TRUE(save_file_atomically(destination, bytes_of("new"), SavedFileAccess::as_umask_allows, ops).has_value());
  // Equality fixes order, count and argument: one rename, then one sync of the parent folder, not
  // of the file. A sync made before the rename would not cover the new directory entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"rename", "sync " + folder.path().string()}));

  // Only the sync changes; ops still holds the rename from above, so the new content does reach
  // the destination before the failure.
  ops.sync_folder = [](const char*) {
    errno = EIO;
    return -1;
  };
  const auto saved = save_file_atomically(destination, bytes_of("newer"), SavedFileAccess::as_umask_allows, ops);
  EXPECT_TRUE(saved.has_value()) << "the renamed file is in place; the save must not claim the old one was kept";
  EXPECT_EQ(read_file(destination), "newer");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".corvala-export-")) << entry.path();
}

// One way for a save to fail. inject is a plain function pointer, so its lambdas cannot capture;
// any state a fault needs lives in the callable it stores in the operations.
struct FaultCase {
  const char* name;
  void (*inject)(AtomicSaveFileOps&);
};

// Each entry breaks one operation and leaves the rest real. The write that returns 0 reports no
// error, so a loop that simply retried would never end; the save has to count it as a failure.
const FaultCase fault_cases[] = {
    {"write refused at once",
     [](AtomicSaveFileOps& ops) {
       ops.write = [](int, const void*, std::size_t) -> ssize_t {
         errno = ENOSPC;
         return -1;
       };
     }},
    {"write breaks off half way",
     [](AtomicSaveFileOps& ops) {
       // The counter lives in the closure. Given all 23 bytes of the new document, the first call
       // really writes 11 and the next one fails, leaving a partial temporary file to clear away.
       ops.write = [calls = 0](int fd, const void* data, std::size_t size) mutable -> ssize_t {
         if (calls++ == 0) return ::write(fd, data, size / 2);
         errno = EIO;
         return -1;
       };
     }},
    {"write makes no progress",
     [](AtomicSaveFileOps& ops) { ops.write = [](int, const void*, std::size_t) -> ssize_t { return 0; }; }},
    {"flush fails",
     [](AtomicSaveFileOps& ops) {
       ops.flush = [](int) {
         errno = EIO;
         return -1;
       };
     }},
    {"rename fails",
     [](AtomicSaveFileOps& ops) {
       // A refused rename leaves the finished temporary file under its own name, so the save must
       // delete it.
       ops.rename = [](const char*, const char*) {
         errno = EACCES;
         return -1;
       };
     }},
};

TEST(AtomicSave, AFailedWriteFlushOrRenameLeavesTheOldFileByteIdentical) {
  for (const auto& fault : fault_cases) {
    SCOPED_TRACE(fault.name);
    // A fresh folder and fresh operations for each fault keep one case's leftovers out of the next
    // one's listing.
    TempDirectory folder;
    const auto destination = folder.path() / "result.docx";
    write_file(destination, old_content);
    auto ops = system_file_ops();
    fault.inject(ops);

    const auto saved =
        save_file_atomically(destination, bytes_of("a complete new document"), SavedFileAccess::as_umask_allows, ops);

    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "文件未能保存，原有文件未被截断；请检查空间或选择其他位置");
    EXPECT_EQ(read_file(destination), old_content);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"result.docx"});
  }
}

TEST(AtomicSave, ADestinationThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  TempDirectory folder;
  std::filesystem::create_directory(folder.path() / "taken");
  write_file(folder.path() / "taken" / "inside", "kept");

  // No fault is needed here: a regular file cannot be renamed over a directory. The error has the
  // same text as a failed write or rename, not the folder text.
  const auto saved = save_file_atomically(folder.path() / "taken", bytes_of("content"));

  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "文件未能保存，原有文件未被截断；请检查空间或选择其他位置");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"taken"});
  EXPECT_EQ(read_file(folder.path() / "taken" / "inside"), "kept");
}

TEST(AtomicSave, AFolderThatRefusesNewFilesFailsBeforeAnythingIsWritten) {
  // Nobody, root included, may create files in /proc.
  const auto saved = save_file_atomically("/proc/exported.txt", bytes_of("content"));
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "无法在所选目录保存文件");
}

TEST(AtomicSave, AMissingFolderOrARefusedCreateFailsWithTheFolderText) {
  TempDirectory folder;
  // The missing parent makes the real create fail; further down an injected EACCES does the same
  // in a folder that exists. Both must give one text.
  auto saved = save_file_atomically(folder.path() / "missing" / "file.txt", bytes_of("content"));
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "无法在所选目录保存文件");

  auto ops = system_file_ops();
  ops.create_new = [](const char*) {
    errno = EACCES;
    return -1;
  };
  saved = save_file_atomically(folder.path() / "file.txt", bytes_of("content"), SavedFileAccess::as_umask_allows, ops);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "无法在所选目录保存文件");
  // Also shows that the first save did not create the "missing" folder on its way.
  EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(AtomicSave, APathWithoutAParentFolderOrFileNameIsRefused) {
  // The empty path has neither part, "/" has no file name, "relative.txt" has an empty parent, and
  // the trailing slash in "/tmp/" leaves the file name empty.
  for (const char* destination : {"", "/", "relative.txt", "/tmp/"}) {
    SCOPED_TRACE(destination);
    const auto saved = save_file_atomically(destination, bytes_of("content"));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "保存位置无效");
  }
}

}  // namespace
}  // namespace corvala::exports

/*
 * Checks how temporary PDF names are made and recognised, where the export cache lies, and when
 * clean_export_cache may delete it. The fixture supplies an install directory and a job registry;
 * tests put entries in the cache folder or jobs in the registry, call the cleaner, then compare
 * its error text, the files left and the registry's generation. A refusal has to leave the files
 * as they were, though it may still advance the generation.
 */
#include "export/export_cache.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace corvala::exports {
namespace {

using test::names_in;
using test::read_file;
using test::TempDirectory;
using test::write_file;

constexpr const char* pdf_a = "selvane-pdf-0f8fad5b-d9cb-469f-a165-70867728950e.pdf";
constexpr const char* pdf_b = "selvane-pdf-7c9e6679-7425-40de-944b-e07fc1f90ae7.pdf";
// Expected when the cache holds an entry that cannot be recognised as one of the temporary PDFs.
constexpr const char* foreign_entry = "成果目录中存在无法确认归属的文件，未删除";

TEST(TempPdfFileName, RecognisesExactlyTheNamesItMakes) {
  EXPECT_TRUE(is_temp_pdf_file_name(temp_pdf_file_name()));
  EXPECT_NE(temp_pdf_file_name(), temp_pdf_file_name());
  struct Case {
    const char* name;
    bool ours;
  };
  // Only lower-case hex in groups of 8-4-4-4-12 counts, and the all-zero UUID passes because the
  // form alone decides. The upper-case, unhyphenated, braced and urn forms spell the same UUID as
  // pdf_a, so a lenient UUID parser could accept them. Prefix and extension are case-sensitive,
  // and nothing may follow ".pdf".
  const Case cases[] = {
      {pdf_a, true},
      {"selvane-pdf-00000000-0000-0000-0000-000000000000.pdf", true},
      {"selvane-pdf-0F8FAD5B-D9CB-469F-A165-70867728950E.pdf", false},
      {"selvane-pdf-0f8fad5bd9cb469fa16570867728950e.pdf", false},
      {"selvane-pdf-{0f8fad5b-d9cb-469f-a165-70867728950e}.pdf", false},
      {"selvane-pdf-urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e.pdf", false},
      {"selvane-pdf-0f8fad5b-d9cb-469f-a165-70867728950e.PDF", false},
      {"Selvane-pdf-0f8fad5b-d9cb-469f-a165-70867728950e.pdf", false},
      {"selvane-pdf-0f8fad5b-d9cb-469f-a165-70867728950e.pdf.tmp", false},
      {"selvane-pdf-.pdf", false},
      {"selvane-pdf.pdf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_temp_pdf_file_name(c.name), c.ours);
  }
}

TEST(ExportCacheDir, IsTheExportFolderOfTheInstallDataDirectory) {
  EXPECT_EQ(export_cache_dir("/home/u/.local/share/app").value(), "/home/u/.local/share/app/corvala-exports");
  // An empty directory must be an error; joining it would give a relative path under the current
  // working directory.
  EXPECT_EQ(export_cache_dir("").error(), "无法读取成果临时目录");
}

// GoogleTest builds a new fixture for each test, so the generation starts at 0 and the tests can
// expect absolute values.
class CleanExportCache : public ::testing::Test {
 protected:
  // Only builds the path; a test that needs the folder creates it. The name is spelled out here
  // instead of taken from export_cache_dir, so a change there is noticed.
  std::filesystem::path cache() const { return install_dir_.path() / "corvala-exports"; }
  // The lock lasts only for this expression, so it is free again before the next cleaning. It must
  // succeed, since the result is dereferenced unchecked.
  std::uint64_t generation() { return (*registry_.lock())->generation; }

  TempDirectory install_dir_;
  ExportJobRegistry registry_;
};

TEST_F(CleanExportCache, WithoutAFolderSucceedsAndStillAdvancesTheGeneration) {
  ASSERT_TRUE(clean_export_cache(registry_, install_dir_.path()).has_value());
  ASSERT_TRUE(clean_export_cache(registry_, install_dir_.path()).has_value());
  // Each call adds one even with nothing to delete: 0, 1, 2.
  EXPECT_EQ(generation(), 2u);
}

TEST_F(CleanExportCache, RemovesAnEmptyFolderAndAFolderOfTemporaryPdfs) {
  std::filesystem::create_directory(cache());
  ASSERT_TRUE(clean_export_cache(registry_, install_dir_.path()).has_value());
  EXPECT_FALSE(std::filesystem::exists(cache()));

  // The first cleaning removed the folder itself, not just its content, so it has to be made
  // again.
  std::filesystem::create_directory(cache());
  write_file(cache() / pdf_a, "%PDF-a");
  write_file(cache() / pdf_b, "%PDF-b");
  ASSERT_TRUE(clean_export_cache(registry_, install_dir_.path()).has_value());
  EXPECT_FALSE(std::filesystem::exists(cache()));
}

TEST_F(CleanExportCache, AnyEntryThatIsNotOneOfOurPdfsRefusesAndDeletesNothing) {
  struct Case {
    const char* name;
    void (*add)(const std::filesystem::path& cache);
  };
  // The last two entries have well-formed names, so the name alone cannot decide; the entry's type
  // counts too. The link points at a real PDF, and a type check that followed links would take it
  // for a regular file.
  const Case cases[] = {
      {"a stray file", [](const std::filesystem::path& c) { write_file(c / "notes.txt", "mine"); }},
      {"an upper-case UUID name",
       [](const std::filesystem::path& c) {
         write_file(c / "selvane-pdf-0F8FAD5B-D9CB-469F-A165-70867728950E.pdf", "");
       }},
      {"a subfolder with a PDF's name",
       [](const std::filesystem::path& c) {
         std::filesystem::create_directory(c / "selvane-pdf-11111111-2222-4333-8444-555555555555.pdf");
       }},
      {"a link with a PDF's name",
       [](const std::filesystem::path& c) {
         std::filesystem::create_symlink(c / pdf_a, c / "selvane-pdf-11111111-2222-4333-8444-555555555555.pdf");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory(cache());
    // A genuine PDF lies beside each foreign entry. Cleaning that deleted while it was still
    // checking could remove it before refusing, so the whole folder must be checked first.
    write_file(cache() / pdf_a, "%PDF-a");
    c.add(cache());
    const auto before = names_in(cache());

    const auto cleaned = clean_export_cache(registry_, install_dir_.path());

    ASSERT_FALSE(cleaned.has_value());
    EXPECT_EQ(cleaned.error(), foreign_entry);
    EXPECT_EQ(names_in(cache()), before);
    EXPECT_EQ(read_file(cache() / pdf_a), "%PDF-a");
    // The refusal left the folder in place, and the next case needs to start from an empty one.
    std::filesystem::remove_all(cache());
  }
}

TEST_F(CleanExportCache, ACacheThatIsALinkIsRefusedAndItsTargetUntouched) {
  TempDirectory elsewhere;
  // The target's file has a name the cleaner would accept, so only refusing the link itself keeps
  // it from being deleted.
  write_file(elsewhere.path() / pdf_a, "someone else's");
  std::filesystem::create_directory_symlink(elsewhere.path(), cache());

  const auto cleaned = clean_export_cache(registry_, install_dir_.path());

  ASSERT_FALSE(cleaned.has_value());
  EXPECT_EQ(cleaned.error(), "成果缓存位置异常");
  EXPECT_EQ(read_file(elsewhere.path() / pdf_a), "someone else's");
  EXPECT_TRUE(std::filesystem::is_symlink(cache()));
}

TEST_F(CleanExportCache, ACacheThatIsAPlainFileIsRefused) {
  write_file(cache(), "not a folder");
  const auto cleaned = clean_export_cache(registry_, install_dir_.path());
  ASSERT_FALSE(cleaned.has_value());
  EXPECT_EQ(cleaned.error(), "成果缓存位置异常");
}

TEST_F(CleanExportCache, AFolderThatCannotBeReadIsAFailureNotASuccess) {
  // A link to itself: the folder's attributes cannot be read, yet it is not plainly absent.
  std::filesystem::create_symlink(cache(), cache());
  const auto cleaned = clean_export_cache(registry_, install_dir_.path());
  ASSERT_FALSE(cleaned.has_value());
  // This cache is a link as well, yet its text differs from that for a link to a real folder:
  // unreadable attributes are reported ahead of the wrong kind of entry.
  EXPECT_EQ(cleaned.error(), "成果缓存无法检查");
}

TEST_F(CleanExportCache, AnInstallDirectoryThatIsAFileMeansNoCache) {
  TempDirectory folder;
  write_file(folder.path() / "data", "a file where the folder would be");
  // Looking below a plain file fails with "not a directory", which counts as an absent cache,
  // unlike the self-link above.
  EXPECT_TRUE(clean_export_cache(registry_, folder.path() / "data").has_value());
}

TEST_F(CleanExportCache, AJobInFlightRefusesUntilItHasEnded) {
  std::filesystem::create_directory(cache());
  // Jobs are registered by the full path of their PDF, as a string.
  const auto job = (cache() / pdf_a).string();
  write_file(job, "%PDF-a");
  (*registry_.lock())->jobs.insert(job);

  const auto refused = clean_export_cache(registry_, install_dir_.path());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "已停止导出，等待系统结束写入后重试清理");
  // The generation moves on although cleaning was refused and the file stays. The retry, once the
  // job is erased, takes it from 1 to 2.
  EXPECT_EQ(generation(), 1u);
  EXPECT_TRUE(std::filesystem::exists(job));

  (*registry_.lock())->jobs.erase(job);
  ASSERT_TRUE(clean_export_cache(registry_, install_dir_.path()).has_value());
  EXPECT_FALSE(std::filesystem::exists(cache()));
  EXPECT_EQ(generation(), 2u);
}

TEST_F(CleanExportCache, AnUnknownDataFolderFailsWithoutAdvancingTheGeneration) {
  const auto cleaned = clean_export_cache(registry_, "");
  ASSERT_FALSE(cleaned.has_value());
  EXPECT_EQ(cleaned.error(), "无法读取成果临时目录");
  // The empty data folder is rejected before the registry is changed, unlike the refusal for a
  // running job.
  EXPECT_EQ(generation(), 0u);
}

TEST_F(CleanExportCache, ARegistryBrokenByAFailedHolderStaysUnusable) {
  try {
    // The exception destroys this holder during unwinding, and that marks the registry as broken.
    // Later locks then fail, which is checked through the cleaner and directly.
    auto held = registry_.lock();
    throw std::runtime_error("failed while holding the registry");
  } catch (const std::runtime_error&) {}
  const auto cleaned = clean_export_cache(registry_, install_dir_.path());
  ASSERT_FALSE(cleaned.has_value());
  EXPECT_EQ(cleaned.error(), "成果导出状态不可用");
  EXPECT_FALSE(registry_.lock().has_value());
}

}  // namespace
}  // namespace corvala::exports

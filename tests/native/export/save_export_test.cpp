/*
 * Follows an export from its bytes to the disk: format, size and volume number are checked, a
 * dialog is shown, its answer is turned into a path and the file is written. FakeDialog takes the
 * place of the window and records the options it was given, so an empty record proves that a
 * refusal came before the dialog. The JSON check and the reading of locations also have tables of
 * their own.
 */
#include "export/save_export.h"

#include "export/json_volume.h"
#include "export/location.h"

#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/bytes.h"
#include "support/temp_directory.h"

namespace corvala::exports {
namespace {

using test::bytes_of;
using test::names_in;
using test::read_file;
using test::TempDirectory;
using test::write_file;

// Depth 3 gives "[[[]]]"; the innermost array is empty.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Depth 2 gives {"a":{"a":1}}: the objects are the levels, and the number inside adds none.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  return text + std::string(depth, '}');
}

// A JSON text of exactly `size` bytes: one string.
std::string json_of_size(std::size_t size) { return "\"" + std::string(size - 2, 'a') + "\""; }

// A dialog that records what it was built with and answers a fixed choice.
struct FakeDialog {
  // An error means that the dialog could not run, no string that it was cancelled, a string the
  // chosen location.
  std::expected<std::optional<std::string>, std::string> answer;
  std::vector<SaveDialogOptions> shown;

  // The returned function keeps a pointer to this dialog, which must outlive it and not be moved
  // meanwhile.
  ChooseSaveLocation choose() {
    return [this](const SaveDialogOptions& options) {
      shown.push_back(options);
      return answer;
    };
  }
};

struct VolumeCase {
  const char* name;
  std::string format;
  std::string content;
  std::optional<std::uint32_t> part;
  std::optional<std::string> refusal;  // none: offered for saving
  std::string default_name;
};

// Both limits are inclusive: 8,388,608 bytes for a txt, 65,536 for a json volume. An empty json
// volume gets the general text, so that check comes before the volume's own. A json export needs a
// number from 1 to 1,000,000, which is padded to four digits in the name: 7 becomes 0007, while
// 12345 stays as it is.
TEST(NativeSaveFile, ChecksKindSizeAndVolumeBeforeTheDialogOpens) {
  const std::vector<VolumeCase> cases = {
      {"txt at the 8 MiB limit", "txt", std::string(8'388'608, 'x'), std::nullopt, std::nullopt, "我的成果.txt"},
      {"txt one byte over", "txt", std::string(8'388'609, 'x'), std::nullopt, "导出文件无效", ""},
      {"empty txt", "txt", "", std::nullopt, "导出文件无效", ""},
      {"docx", "docx", "PK", std::nullopt, std::nullopt, "我的成果.docx"},
      {"upper-case format", "DOCX", "PK", std::nullopt, "导出文件无效", ""},
      {"pdf is not an export format", "pdf", "%PDF-", std::nullopt, "导出文件无效", ""},
      {"txt ignores its volume number", "txt", "text", 3, std::nullopt, "我的成果.txt"},
      {"json volume of exactly 64 KiB", "json", json_of_size(65'536), 1, std::nullopt, "账户资料-第0001卷.json"},
      {"json volume one byte over", "json", json_of_size(65'537), 1, "账号导出分卷无效", ""},
      {"empty json volume", "json", "", 1, "导出文件无效", ""},
      {"json without volume number", "json", "{}", std::nullopt, "账号导出分卷无效", ""},
      {"json volume 0", "json", "{}", 0, "账号导出分卷无效", ""},
      {"json volume 1,000,001", "json", "{}", 1'000'001, "账号导出分卷无效", ""},
      {"json volume 1,000,000", "json", "{}", 1'000'000, std::nullopt, "账户资料-第1000000卷.json"},
      {"json volume 7", "json", "[]", 7, std::nullopt, "账户资料-第0007卷.json"},
      {"json volume 12345", "json", "[]", 12'345, std::nullopt, "账户资料-第12345卷.json"},
      {"json volume that is not JSON", "json", "{", 2, "账号导出分卷无效", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cancels, so an accepted export ends with false and no file is written.
    FakeDialog dialog{.answer = std::optional<std::string>(), .shown = {}};

    const auto answer = native_save_file(c.format, bytes_of(c.content), c.part, dialog.choose());

    if (c.refusal) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error(), *c.refusal);
      EXPECT_TRUE(dialog.shown.empty());
    } else {
      ASSERT_TRUE(answer.has_value());
      EXPECT_FALSE(*answer);
      ASSERT_EQ(dialog.shown.size(), 1u);
      EXPECT_EQ(dialog.shown[0].default_name, c.default_name);
      EXPECT_EQ(dialog.shown[0].filter_name, "成果文件");
      EXPECT_EQ(dialog.shown[0].filter_extension, c.format);
    }
  }
}

// JSON allows four characters around a value: space, tab, line feed and carriage return. Nesting
// passes at 127 levels and fails at 128. The texts with a NUL are built with an explicit length,
// because a plain literal would end at the NUL and leave a valid "{}" or "[1]".
TEST(JsonVolume, AcceptsExactlyOneValueWithOnlyJsonWhitespaceAndBoundedNesting) {
  struct Case {
    const char* name;
    std::string content;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"array in spaces ending with a line feed", "  [1, 2, 3]  \n", true},
      {"text", "\"中文\"", true},
      {"number", "-0.5e3", true},
      {"literals", "\t\r\nnull\r\n", true},
      {"127 nested arrays", nested_arrays(127), true},
      {"128 nested arrays", nested_arrays(128), false},
      {"127 nested objects", nested_objects(127), true},
      {"128 nested objects", nested_objects(128), false},
      {"object followed by a character", "{}x", false},
      {"two values", "1 2", false},
      {"unfinished object", "{\"a\":", false},
      {"byte-order mark", "\xEF\xBB\xBF{}", false},
      {"form feed around the value", "\f{}", false},
      {"no-break space around the value", "{}\xC2\xA0", false},
      {"only whitespace", "  \n", false},
      {"string with invalid UTF-8", "\"\xC3\"", false},
      {"single-quoted string", "'a'", false},
      {"NUL after the value", std::string("{}\0", 3), false},
      {"NUL then more text", std::string("[1]\0garbage", 12), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_json_volume(bytes_of(c.content)), c.valid);
  }
}

TEST(NativeSaveFile, WritesTheChosenFileAndAnswersTrue) {
  TempDirectory folder;
  const auto destination = folder.path() / "账户资料-第0002卷.json";
  write_file(destination, "old volume");
  FakeDialog dialog{.answer = std::optional<std::string>(destination.string()), .shown = {}};

  // The line feed after the object is permitted whitespace and must reach the file unchanged.
  const auto answer = native_save_file("json", bytes_of("{\"ok\":true}\n"), 2, dialog.choose());

  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(*answer);
  EXPECT_EQ(read_file(destination), "{\"ok\":true}\n");
}

TEST(NativeSaveFile, AnAccountDataVolumeIsReadableByItsOwnerAloneAResultFileAsTheUmaskAllows) {
  TempDirectory folder;
  // The umask belongs to the whole process, so the old one is kept to be set back. Under 022 a
  // file created with 0666 ends as 0644, which can be told apart from the 0600 expected for the
  // volume.
  const mode_t umask_before = ::umask(022);
  struct Case {
    const char* format;
    std::optional<std::uint32_t> part;
    std::filesystem::perms expected;
  };
  using enum std::filesystem::perms;
  for (const Case& c : {Case{"json", 1, owner_read | owner_write},
                        Case{"txt", std::nullopt, owner_read | owner_write | group_read | others_read}}) {
    SCOPED_TRACE(c.format);
    // A new name for each case, so the mode of an existing file plays no part.
    const auto destination = folder.path() / (std::string("new.") + c.format);
    FakeDialog dialog{.answer = std::optional<std::string>(destination.string()), .shown = {}};
    ASSERT_TRUE(native_save_file(c.format, bytes_of("{\"ok\":true}"), c.part, dialog.choose()).value());
    EXPECT_EQ(std::filesystem::status(destination).permissions(), c.expected);
  }
  ::umask(umask_before);
}

TEST(NativeSaveFile, ACancelledDialogAnswersFalseAndTouchesNothing) {
  TempDirectory folder;
  write_file(folder.path() / "我的成果.txt", "kept");
  FakeDialog dialog{.answer = std::optional<std::string>(), .shown = {}};

  const auto answer = native_save_file("txt", bytes_of("new"), std::nullopt, dialog.choose());

  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(*answer);
  // Listing the folder also reveals a temporary file left behind.
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"我的成果.txt"});
  EXPECT_EQ(read_file(folder.path() / "我的成果.txt"), "kept");
}

TEST(NativeSaveFile, DialogAndLocationFailuresHaveTheirOwnTexts) {
  FakeDialog failing{.answer = std::unexpected(std::string("no display")), .shown = {}};
  auto answer = native_save_file("txt", bytes_of("x"), std::nullopt, failing.choose());
  ASSERT_FALSE(answer.has_value());
  // The dialog's own error, "no display", is replaced by a fixed text.
  EXPECT_EQ(answer.error(), "导出窗口未能完成");

  FakeDialog remote{.answer = std::optional<std::string>("sftp://host/file.txt"), .shown = {}};
  answer = native_save_file("txt", bytes_of("x"), std::nullopt, remote.choose());
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "当前保存位置不可用");

  TempDirectory folder;
  // The folder "gone" is never created, so the location is accepted and the write is what fails.
  FakeDialog missing{.answer = std::optional<std::string>((folder.path() / "gone" / "x.txt").string()), .shown = {}};
  answer = native_save_file("txt", bytes_of("x"), std::nullopt, missing.choose());
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "无法在所选目录保存文件");
}

// A file URL may name no host or localhost; another host is refused. Percent codes are decoded,
// %20 to a space and %E6%88%90 to one three-byte character. %00 is refused, as a NUL would end the
// path early in system calls.
TEST(SaveLocation, PathsStayAndFileUrlsBecomePaths) {
  struct Case {
    const char* location;
    std::optional<std::filesystem::path> path;
  };
  const Case cases[] = {
      {"/home/user/我的成果.docx", std::filesystem::path("/home/user/我的成果.docx")},
      {"file:///home/user/a%20b.txt", std::filesystem::path("/home/user/a b.txt")},
      {"file://localhost/tmp/x.pdf", std::filesystem::path("/tmp/x.pdf")},
      {"file:///tmp/%E6%88%90%E6%9E%9C.pdf", std::filesystem::path("/tmp/成果.pdf")},
      {"file://server/share/x.pdf", std::nullopt},
      {"file:///tmp/a%00b.pdf", std::nullopt},
      {"https://example.com/x.pdf", std::nullopt},
      {"relative/x.pdf", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(location_to_path(c.location), c.path);
  }
}

// Nothing is passed in, so the refusal cannot depend on a result.
TEST(NativeShareResult, AlwaysRefusesWithTheFixedText) {
  const auto answer = native_share_result();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "当前平台请使用复制或导出");
}

}  // namespace
}  // namespace corvala::exports

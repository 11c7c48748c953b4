/*
 * Covers how an update package is classified by its leading bytes and how write_installer turns it
 * into a program ready to start. A bare ELF is written straight into a fresh private folder, while
 * a ZIP is unpacked there and must hold exactly one ELF. Each refusal test also looks at the
 * target folder afterwards, because a refused package must leave nothing behind.
 */
#include "update/installer_package.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "update_fixtures.h"

namespace corvala::update {
namespace {

using test::TempDirectory;
using testing::bytes_of;
using testing::make_zip;

// The literal is split after \x7f because a hex escape takes every hex digit that follows, and the
// E of ELF is one.
const std::vector<unsigned char> elf = bytes_of(
    "\x7f"
    "ELF\x02\x01\x01 a program");

mode_t mode_of(const std::filesystem::path& path) {
  // lstat reports a symbolic link as itself, so the S_ISREG and S_ISDIR checks fail on a link.
  // Zeroed info makes a failed call return mode 0.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

TEST(InstallerPackage, RecognisesPackagesByTheirFirstBytes) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    PackageKind kind;
  };
  const Case cases[] = {
      {"ELF executable", elf, PackageKind::elf},
      {"ZIP archive", make_zip({{"a", elf}}), PackageKind::zip},
      {"Windows executable", bytes_of("MZ\x90\x00 windows"), PackageKind::unknown},
      {"MSI compound file", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0}, PackageKind::unknown},
      {"shell script", bytes_of("#!/bin/sh\necho hi\n"), PackageKind::unknown},
      {"cut-off ELF magic",
       bytes_of("\x7f"
                "EL"),
       PackageKind::unknown},
      {"empty", {}, PackageKind::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(recognise_package(c.bytes), c.kind) << c.what;
}

TEST(InstallerPackage, WritesAnElfPackageIntoAPrivateFolderAsAnExecutable) {
  TempDirectory temp;
  auto installer = write_installer(elf, temp.path());
  ASSERT_TRUE(installer) << installer.error();
  EXPECT_EQ(installer->folder.parent_path(), temp.path());
  EXPECT_EQ(installer->program.parent_path(), installer->folder);
  // The mask drops the file type bits, leaving the permissions: access for the owner alone.
  EXPECT_EQ(mode_of(installer->folder) & 0777, 0700u);
  EXPECT_TRUE(S_ISDIR(mode_of(installer->folder)));
  EXPECT_TRUE(S_ISREG(mode_of(installer->program)));
  EXPECT_EQ(mode_of(installer->program) & 0777, 0700u);
  EXPECT_EQ(test::read_file(installer->program), std::string(elf.begin(), elf.end()));

  // The same bytes in the same parent must still get a folder of their own, so two runs cannot
  // overwrite each other.
  auto second = write_installer(elf, temp.path());
  ASSERT_TRUE(second);
  EXPECT_NE(second->folder, installer->folder);
}

TEST(InstallerPackage, UsesTheOneElfInsideAZipPackage) {
  TempDirectory temp;
  // Only bin/setup starts with the ELF magic, so it becomes the program. The other entries are
  // unpacked beside it under their own relative paths.
  auto package = make_zip({{"docs/", {}}, {"docs/readme.txt", bytes_of("read me")}, {"bin/setup", elf}});
  auto installer = write_installer(package, temp.path());
  ASSERT_TRUE(installer) << installer.error();
  EXPECT_EQ(installer->program, installer->folder / "bin" / "setup");
  EXPECT_EQ(mode_of(installer->program) & 0777, 0700u);
  EXPECT_EQ(test::read_file(installer->folder / "docs" / "readme.txt"), "read me");
}

TEST(InstallerPackage, RefusesZipPackagesWithoutExactlyOneInstaller) {
  TempDirectory temp;
  const std::vector<unsigned char> cases[] = {
      make_zip({{"readme.txt", bytes_of("no installer")}}),
      make_zip({{"one", elf}, {"two", elf}}),
      make_zip({}),
  };
  for (const auto& package : cases) EXPECT_FALSE(write_installer(package, temp.path()));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(InstallerPackage, RefusesZipEntriesThatLeaveTheirFolder) {
  TempDirectory temp;
  // The target sits one level below temp, so an entry such as ../escaped would land where the last
  // check can see it.
  auto inside = temp.path() / "inside";
  std::filesystem::create_directory(inside);
  for (const char* name :
       {"../escaped", "/tmp/absolute", "bin/../../escaped", "./setup", "bin//setup", "bin\\..\\..\\escaped", ".."}) {
    // The valid setup entry supplies the one installer a ZIP needs, so a refusal can only come
    // from the second name. Names such as ./setup stay inside the folder but are refused too.
    auto package = make_zip({{"setup", elf}, {name, bytes_of("payload")}});
    EXPECT_FALSE(write_installer(package, inside)) << name;
    EXPECT_TRUE(std::filesystem::is_empty(inside)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "escaped"));
}

TEST(InstallerPackage, RefusesPackagesOfOtherKindsAndBrokenArchives) {
  TempDirectory temp;
  auto archive = make_zip({{"setup", elf}});
  // Half an archive loses the directory that ZIP keeps at its end but still starts with the ZIP
  // signature, so it has to fail while being read.
  auto truncated = std::vector<unsigned char>(archive.begin(), archive.begin() + static_cast<long>(archive.size() / 2));
  for (const auto& package : {bytes_of("MZ windows installer"), truncated, std::vector<unsigned char>{}}) {
    EXPECT_FALSE(write_installer(package, temp.path()));
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
}  // namespace corvala::update

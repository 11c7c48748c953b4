/*
 * Turns the bytes of an update package into one executable installer inside a new private folder.
 * The first bytes choose the path: an ELF image is written out as it is, while a ZIP is unpacked
 * and searched for its single ELF file. Unknown kinds are refused before the folder exists, and a
 * later failure removes the folder with whatever was put in it. No signature is checked here, so
 * the caller has to verify the package first.
 */
#include "update/installer_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "common/try.h"
#include "update/new_file.h"
#include "update/zip_unpack.h"

namespace corvala::update {
namespace {

constexpr unsigned char elf_magic[] = {0x7f, 'E', 'L', 'F'};
constexpr unsigned char zip_magic[] = {'P', 'K', 0x03, 0x04};

bool starts_with(std::span<const unsigned char> bytes, std::span<const unsigned char> magic) {
  // The size test must stay first: std::equal reads as many bytes as the magic has, so a 3-byte
  // input has to be refused before the comparison.
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool file_is_elf(const std::filesystem::path& path) {
  // With O_NOFOLLOW a symbolic link fails to open and so is not counted as an installer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[sizeof elf_magic] = {};
  ssize_t read = ::read(fd, head, sizeof head);
  ::close(fd);
  // A file shorter than four bytes gives a short read and counts as not ELF.
  return read == static_cast<ssize_t>(sizeof head) && starts_with(head, elf_magic);
}

// A new folder only this user can enter, so nobody can swap the installer before it starts.
std::expected<std::filesystem::path, std::string> make_private_folder(const std::filesystem::path& temp_folder) {
  std::string pattern = (temp_folder / "corvala-update-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected("temporary folder not created");
  return std::filesystem::path(pattern);
}

std::expected<std::filesystem::path, std::string> place_installer(std::span<const unsigned char> package,
                                                                  const std::filesystem::path& folder) {
  switch (recognise_package(package)) {
    case PackageKind::elf: {
      auto path = folder / "installer";
      auto file = CORVALA_TRY(NewFile::create(path, 0700));
      CORVALA_TRY(file.write(package));
      // Closed before the path is handed on, because Linux refuses to execute a file that is still
      // open for writing.
      CORVALA_TRY(file.close());
      return path;
    }
    case PackageKind::zip: {
      auto files = CORVALA_TRY(unpack_zip(package, folder));
      std::vector<std::filesystem::path> installers;
      for (const auto& file : files) {
        if (file_is_elf(file)) installers.push_back(file);
      }
      if (installers.size() != 1) return std::unexpected("package must hold exactly one installer");
      // The ELF branch sets 0700 at creation; here only the chosen entry gets it, after unpacking.
      if (::chmod(installers.front().c_str(), 0700) != 0) return std::unexpected("installer not made executable");
      return installers.front();
    }
    case PackageKind::unknown: break;
  }
  return std::unexpected("package of unknown kind");
}

}  // namespace

PackageKind recognise_package(std::span<const unsigned char> package) {
  if (starts_with(package, elf_magic)) return PackageKind::elf;
  if (starts_with(package, zip_magic)) return PackageKind::zip;
  return PackageKind::unknown;
}

std::expected<InstallerFile, std::string> write_installer(std::span<const unsigned char> package,
                                                          const std::filesystem::path& temp_folder) {
  if (recognise_package(package) == PackageKind::unknown) return std::unexpected("package of unknown kind");
  auto folder = CORVALA_TRY(make_private_folder(temp_folder));
  auto installer = place_installer(package, folder);
  // CORVALA_TRY would return at once and leave the folder behind, so this failure is handled by
  // hand.
  if (!installer) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return std::unexpected(installer.error());
  }
  return InstallerFile{folder, *installer};
}

}  // namespace corvala::update

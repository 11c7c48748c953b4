#pragma once
// Turning a verified update package into an installer file on disk.

#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace corvala::update {

enum class PackageKind { elf, zip, unknown };

// By the first bytes: an ELF executable, or a ZIP archive (which must hold one).
PackageKind recognise_package(std::span<const unsigned char> package);

struct InstallerFile {
  std::filesystem::path folder;   // the private folder made for it
  std::filesystem::path program;  // the installer inside it
};

// Writes the installer of `package` into a new private folder (0700) under `temp_folder` and makes it
// executable: the ELF itself, or the one ELF file among the entries of a ZIP package, whose entries
// are unpacked inside that folder only. On failure nothing is left.
std::expected<InstallerFile, std::string> write_installer(std::span<const unsigned char> package,
                                                          const std::filesystem::path& temp_folder);

}  // namespace corvala::update

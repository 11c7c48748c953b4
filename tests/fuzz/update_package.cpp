// The update package reader: the kind by its first bytes, the ZIP archive unpacked, the installer placed.
// The first input byte picks the entry point (the whole installer placement, or the unpacking alone). A
// name the unpacking accepts stays inside its folder, nothing is written beside that folder, and a placed
// installer lies inside the private folder made for it.

#include <stdlib.h>

#include <filesystem>

#include "fuzz_support.h"
#include "update/installer_package.h"
#include "update/zip_unpack.h"

namespace fs = std::filesystem;
using namespace corvala::update;
using corvala::fuzz::require;

namespace {

// A private folder for this process's runs, removed when the process ends.
const fs::path& scratch() {
  static const struct Scratch {
    fs::path path;
    Scratch() {
      std::string pattern = (fs::temp_directory_path() / "corvala-fuzz-XXXXXX").string();
      require(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
      path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

bool inside(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && !relative.is_absolute() && *relative.begin() != ".." && *relative.begin() != ".";
}

// Nothing but `kept` in the scratch folder.
void require_only(const fs::path& kept) {
  for (const auto& entry : fs::directory_iterator(scratch())) {
    require(entry.path() == kept, "a file written beside the unpacking folder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto package = corvala::fuzz::bytes_of(data + 1, size - 1);
  std::error_code ignored;

  if (data[0] & 1) {
    const fs::path folder = scratch() / "unpacked";
    fs::create_directory(folder, ignored);
    if (auto files = unpack_zip(package, folder)) {
      for (const auto& file : *files) require(inside(folder, file), "an entry left its folder");
    }
    require_only(folder);
    fs::remove_all(folder, ignored);
    return 0;
  }

  (void)recognise_package(package);
  if (auto installer = write_installer(package, scratch())) {
    require(inside(scratch(), installer->folder), "the private folder is elsewhere");
    require(inside(installer->folder, installer->program), "the installer left its folder");
    require(fs::is_regular_file(fs::symlink_status(installer->program)), "the installer is not a plain file");
    fs::remove_all(installer->folder, ignored);
  }
  require(fs::is_empty(scratch()), "a failed placement left files behind");
  return 0;
}

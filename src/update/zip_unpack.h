#pragma once
// Unpacking a ZIP archive held in memory into a folder, without letting any entry leave that folder.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace corvala::update {

// Entry names must be relative paths of plain components ("/" separated, no "", ".", "..", "\\");
// any other name fails the whole unpacking. Files are created new (never over an existing one) with
// mode 0600. Answers the paths of the files written, in archive order.
std::expected<std::vector<std::filesystem::path>, std::string> unpack_zip(std::span<const unsigned char> archive,
                                                                          const std::filesystem::path& folder);

}  // namespace corvala::update

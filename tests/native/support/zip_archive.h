#pragma once
// ZIP archives made for tests with libzip: update packages, and documents such as a Word file.

#include <string>
#include <utility>
#include <vector>

namespace corvala::test {

// How the entries' content is written: deflated, or stored as it is (a document's pictures).
enum class ZipMethod { deflate, store };

// A ZIP archive holding the given (name, content) entries in order; a name ending in "/" is a folder.
std::vector<unsigned char> make_zip(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries,
                                    ZipMethod method = ZipMethod::deflate);

}  // namespace corvala::test

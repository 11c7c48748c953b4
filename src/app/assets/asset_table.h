#pragma once
// The embedded interface files: one brotli stream per file under its path key, and the hash sources
// that HTML answers add to their content security policy.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvala::app {

struct EmbeddedAsset {
  std::string_view path;  // "/" + the file's path in the interface's build folder; case-sensitive
  std::string_view data;  // one brotli stream
};

enum class HashSourceKind { script, style };

struct HashSource {
  HashSourceKind kind;
  std::string_view text;  // "'sha256-<Base64 digest>'"
};

struct PageHashSources {
  std::string_view key;
  std::span<const HashSource> sources;
};

// Read-only for the life of the process; the spans refer to constant data that outlives the table.
class AssetTable {
 public:
  AssetTable(std::span<const EmbeddedAsset> assets, std::span<const HashSource> global_hash_sources,
             std::span<const PageHashSources> page_hash_sources);

  const EmbeddedAsset* find(std::string_view key) const;
  std::span<const HashSource> global_hash_sources() const { return global_hash_sources_; }
  std::span<const HashSource> page_hash_sources(std::string_view key) const;

 private:
  std::unordered_map<std::string_view, const EmbeddedAsset*> by_key_;
  std::span<const HashSource> global_hash_sources_;
  std::span<const PageHashSources> page_hash_sources_;
};

// The file's bytes, decompressed afresh; absent when there is no such key or its stream is corrupt.
std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view key);

// The global hash sources followed by the page's own.
std::vector<HashSource> hash_sources_of(const AssetTable& table, std::string_view key);

// The key a path text stands for: "/" and "\" separate segments, empty and "." segments are dropped,
// ".." stays; "index.html" gives "/index.html", "" gives "/".
std::string key_of_path(std::string_view path);

}  // namespace corvala::app

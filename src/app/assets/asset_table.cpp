/*
 * Finds embedded files by key and decompresses them on each request. The table stores views and
 * pointers into the arrays given to its constructor and copies no file data, so building it is
 * cheap but those arrays must outlive it. A path text becomes a key through key_of_path before the
 * lookup, which then matches exactly. Hash sources are joined per page from the shared list and
 * the page's own.
 */
#include "app/assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace corvala::app {
namespace {

// Expects exactly one complete stream. A stream that is damaged, cut short or followed by extra
// bytes gives no value rather than a partial file.
std::optional<std::string> decompress(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // Start at the stored size and grow as needed.
  std::string out(std::max<std::size_t>(stream.size(), 64), '\0');
  // The buffer starts at 64 bytes or more because doubling a size of zero would never make room. A
  // 40-byte stream that unpacks to 200 bytes goes through 64, 128 and 256, and is then trimmed to
  // 200.
  std::size_t written = 0;
  auto next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t available_in = stream.size();
  for (;;) {
    // Room and output pointer are worked out anew each round, since the resize below may move the
    // buffer. The input pointer and count are advanced by the decoder itself and carry over.
    std::size_t available_out = out.size() - written;
    auto next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // bytes after the end of the stream
        out.resize(written);
        return out;
      // Resizing keeps the bytes already written, so the decoder continues right after them.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: out.resize(out.size() * 2); break;
      // The whole stream was offered at once, so a wish for more input means its end is missing.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream is cut off
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
  }
}

}  // namespace

AssetTable::AssetTable(std::span<const EmbeddedAsset> assets, std::span<const HashSource> global_hash_sources,
                       std::span<const PageHashSources> page_hash_sources)
    : global_hash_sources_(global_hash_sources), page_hash_sources_(page_hash_sources) {
  by_key_.reserve(assets.size());
  // Keys are views of the assets' own path text and values point into the given array. If a path
  // came twice, emplace would keep the first.
  for (const EmbeddedAsset& asset : assets) by_key_.emplace(asset.path, &asset);
}

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  auto found = by_key_.find(key);
  return found == by_key_.end() ? nullptr : found->second;
}

// Walks the list and takes the first match. A page with no entry gets an empty span, which adds
// nothing to its policy.
std::span<const HashSource> AssetTable::page_hash_sources(std::string_view key) const {
  for (const PageHashSources& page : page_hash_sources_) {
    if (page.key == key) return page.sources;
  }
  return {};
}

std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view key) {
  const EmbeddedAsset* asset = table.find(key);
  if (asset == nullptr) return std::nullopt;
  return decompress(asset->data);
}

std::vector<HashSource> hash_sources_of(const AssetTable& table, std::string_view key) {
  // The vector is new for the caller, but the text inside each element still points to the table's
  // constant data.
  std::vector<HashSource> sources(table.global_hash_sources().begin(), table.global_hash_sources().end());
  std::span<const HashSource> own = table.page_hash_sources(key);
  sources.insert(sources.end(), own.begin(), own.end());
  return sources;
}

std::string key_of_path(std::string_view path) {
  std::string key = "/";
  std::size_t start = 0;
  // The test includes the end position, so a text ending in a separator gets one last, empty
  // segment. After that, start lies past the end and the loop stops.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    // Adds a slash after each kept segment: "docs\./a//b.html" grows to "/docs/a/b.html/", and the
    // last slash is removed below.
    if (!segment.empty() && segment != ".") {
      key.append(segment);
      key.push_back('/');
    }
    start = end + 1;
  }
  // The length test keeps the lone "/" that an empty path gives.
  if (key.size() > 1) key.pop_back();
  return key;
}

}  // namespace corvala::app

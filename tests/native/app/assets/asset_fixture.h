#pragma once
// A small embedded table built in the test: the shell, a bundle, a stylesheet, the brand images and a
// few pages that exercise the fallbacks.

#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/asset_table.h"

namespace corvala::app::testing {

inline const std::string fixture_shell =
    "<!DOCTYPE html><html lang=\"zh-CN\"><head><title>Selvane</title>  <script type=\"module\" crossorigin "
    "src=\"/assets/index-TEST1234.js\"></script>\n</head><body><div id=\"root\"></div></body></html>";
inline const std::string fixture_bundle = "console.log(1)";
inline const std::string fixture_stylesheet = "body{margin:0}";
inline const std::string fixture_png = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
inline const std::string fixture_svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\"/>";
// printf 'console.log(1)' | openssl dgst -sha256 -binary | base64
inline constexpr std::string_view fixture_bundle_hash = "'sha256-CihokcEcBW4atb/CW/XWsvWwbTjqwQlE9nj9ii5ww5M='";

inline std::string brotli(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        &size, reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Owns the streams the table's records refer to.
class AssetFixture {
 public:
  // `stored` entries are kept as given (for corrupt streams); the others are compressed.
  void add(std::string path, std::string_view content) { add_stored(std::move(path), brotli(content)); }
  void add_stored(std::string path, std::string stream) {
    paths_.push_back(std::move(path));
    streams_.push_back(std::move(stream));
  }

  AssetTable table() {
    assets_.clear();
    for (std::size_t i = 0; i < paths_.size(); ++i) assets_.push_back({paths_[i], streams_[i]});
    return AssetTable(assets_, global_, pages_);
  }

  static AssetFixture standard() {
    AssetFixture fixture;
    fixture.add("/index.html", fixture_shell);
    fixture.add("/assets/index-TEST1234.js", fixture_bundle);
    fixture.add("/assets/index-TEST1234.css", fixture_stylesheet);
    fixture.add("/brand/selvane-c.png", fixture_png);
    fixture.add("/brand/selvane-c-mono.svg", fixture_svg);
    fixture.add("/guide.html", "<!DOCTYPE html><p>guide</p>");
    fixture.add("/docs/index.html", "<!DOCTYPE html><p>docs</p>");
    return fixture;
  }

 private:
  std::deque<std::string> paths_;
  std::deque<std::string> streams_;
  std::vector<EmbeddedAsset> assets_;
  std::vector<HashSource> global_{{HashSourceKind::script, fixture_bundle_hash}};
  std::vector<PageHashSources> pages_{{"/index.html", {}}};
};

}  // namespace corvala::app::testing

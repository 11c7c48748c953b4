// Asset path resolution over a small embedded table. The first input byte picks the entry point (a key of
// a path, a resolved path, or a whole request address) and whether a policy is configured. A key is
// always "/" followed by non-empty segments other than "."; whatever resolves is a file of the table.

#include <algorithm>

#include "app/assets/asset_fixture.h"
#include "app/assets/asset_serving.h"
#include "fuzz_support.h"

using namespace corvala::app;
using corvala::fuzz::require;

namespace {

struct Served {
  std::string path;
  std::string content;
};

// Every file of the fixture is valid UTF-8, so a page without a policy is served byte for byte.
const std::vector<Served>& served_files() {
  static const std::vector<Served> files = [] {
    std::vector<Served> all = {{"/index.html", testing::fixture_shell},
                               {"/assets/index-TEST1234.js", testing::fixture_bundle},
                               {"/assets/index-TEST1234.css", testing::fixture_stylesheet},
                               {"/brand/selvane-c.png", testing::fixture_png},
                               {"/brand/selvane-c-mono.svg", testing::fixture_svg},
                               {"/guide.html", "<!DOCTYPE html><p>guide</p>"},
                               {"/docs/index.html", "<!DOCTYPE html><p>docs</p>"}};
    return all;
  }();
  return files;
}

const AssetTable& table() {
  static testing::AssetFixture fixture = [] {
    testing::AssetFixture built;
    for (const auto& file : served_files()) built.add(file.path, file.content);
    return built;
  }();
  static const AssetTable built = fixture.table();
  return built;
}

bool is_table_file(std::string_view body) {
  return std::ranges::any_of(served_files(), [&](const Served& file) { return file.content == body; });
}

void check_key(std::string_view path) {
  const std::string key = key_of_path(path);
  require(key.starts_with('/'), "a key does not start with /");
  require(key == "/" || !key.ends_with('/'), "a key ends with /");
  require(key.find('\\') == std::string::npos, "a key keeps a backslash");
  require(key.find("//") == std::string::npos, "a key has an empty segment");
  require(key.find("/./") == std::string::npos && !key.ends_with("/."), "a key keeps a . segment");
  require(key_of_path(key) == key, "a key is not its own key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = corvala::fuzz::text_of(data + 1, size - 1);
  const std::string_view policy = data[0] & 1 ? "default-src 'self'; script-src 'self'" : "";
  switch ((data[0] >> 1) % 3) {
    case 0: check_key(text); break;
    case 1: {
      auto resolved = resolve_asset(table(), policy, text);
      if (resolved && policy.empty()) require(is_table_file(resolved->body), "a path resolved outside the table");
      break;
    }
    case 2: {
      const AssetAnswer answer = answer_asset_request(table(), policy, text);
      require(answer.status == 200 || answer.status == 500, "an answer with another status");
      if (answer.status == 200 && policy.empty())
        require(is_table_file(answer.body), "an address served outside the table");
      break;
    }
  }
  return 0;
}

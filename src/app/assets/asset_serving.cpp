/*
 * Turns a requested address into a complete answer with status, headers and body. The address is
 * cut down to a path, decoded, and looked up with fallbacks; an HTML result then gets its nonces
 * and policy, while other files pass through byte for byte. The key under which a file was found,
 * not the path asked for, decides whether it is treated as HTML and which hashes it gets. Nothing
 * is kept between calls, so each answer is built afresh from the table.
 */
#include "app/assets/asset_serving.h"

#include <array>

#include "app/assets/content_policy.h"
#include "app/assets/content_type.h"
#include "app/assets/lossy_utf8.h"
#include "common/ascii_text.h"

namespace corvala::app {
namespace {

// A "%" that does not start two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a lone "%" or "%4" at the end is copied as it
    // stands. "%41" has size 3 and just passes, giving 4 * 16 + 1 = 65, the letter A.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = common::hex_digit_value(text[i + 1]);
      int low = common::hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        // Together with the loop's own step this skips all three characters. Output is not decoded
        // again: "%2541" gives "%41".
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

// The key may differ from the path asked for, so it travels with the bytes.
struct FoundAsset {
  std::string key;
  std::string bytes;
};

// For "about" the keys tried are "/about", "/about.html", "/about/index.html" and "/index.html".
// The last lets a route that has no file of its own open the main page. A file whose stream does
// not decompress counts as missing, and the next key is tried.
std::optional<FoundAsset> find_with_fallbacks(const AssetTable& table, const std::string& path) {
  const std::array<std::string, 4> tries{path, path + ".html", path + "/index.html", "index.html"};
  for (const std::string& attempt : tries) {
    std::string key = key_of_path(attempt);
    if (std::optional<std::string> bytes = lookup_asset(table, key)) return FoundAsset{key, std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace

bool belongs_to_application_origin(std::string_view url) {
  // A matching start is not enough, since a longer host name could begin with the same letters.
  // The next character must end the host, or the address must stop there.
  if (!url.starts_with(application_origin)) return false;
  std::string_view rest = url.substr(application_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::expected<ResolvedAsset, std::string> resolve_asset(const AssetTable& table, std::string_view configured_policy,
                                                        std::string_view path) {
  // Removes one slash at most and does so before decoding, so an encoded slash at the end is kept.
  // "/" becomes empty and then "index.html"; "/docs/" becomes "docs".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = to_utf8_lossy(percent_decode(path));
  if (decoded.empty()) {
    decoded = "index.html";
  } else if (decoded.front() == '/') {
    decoded.erase(0, 1);
  }

  std::optional<FoundAsset> found = find_with_fallbacks(table, decoded);
  if (!found) return std::unexpected("asset not found: " + decoded);

  ResolvedAsset resolved;
  resolved.content_type = content_type_of(decoded, found->bytes);
  // Binary files leave here untouched; the UTF-8 repair below could change their bytes.
  if (!found->key.ends_with(".html")) {
    resolved.body = std::move(found->bytes);
    return resolved;
  }
  std::string page = to_utf8_lossy(found->bytes);
  // With no configured policy the page goes out without a policy header, and any nonce markers in
  // it stay as they are.
  if (configured_policy.empty()) {
    resolved.body = std::move(page);
    return resolved;
  }
  // Uses the found key, so a route answered by the main page gets the main page's hashes.
  std::vector<HashSource> sources = hash_sources_of(table, found->key);
  ComposedPolicy composed = compose_policy(configured_policy, sources, std::move(page));
  resolved.body = std::move(composed.page);
  resolved.policy = std::move(composed.policy);
  return resolved;
}

AssetAnswer answer_asset_request(const AssetTable& table, std::string_view configured_policy, std::string_view url) {
  // The query and fragment go first, so they cannot become part of a file name. When neither is
  // present, the search gives npos and the whole address is kept.
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  // Any other address leaves the path empty, which resolves to index.html.
  if (belongs_to_application_origin(url)) path = url.substr(application_origin.size());

  const std::string origin(application_origin);
  AssetAnswer answer;
  std::expected<ResolvedAsset, std::string> resolved = resolve_asset(table, configured_policy, path);
  if (!resolved) {
    answer.status = 500;
    answer.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", origin}};
    answer.body = std::move(resolved.error());
    return answer;
  }
  answer.status = 200;
  answer.headers = {{"Access-Control-Allow-Origin", origin}, {"Content-Type", std::move(resolved->content_type)}};
  // Present just for an HTML page under a configured policy. The header carries the same nonces
  // that were written into this body, so the two must be sent together.
  if (resolved->policy) answer.headers.emplace_back("Content-Security-Policy", std::move(*resolved->policy));
  answer.body = std::move(resolved->body);
  return answer;
}

}  // namespace corvala::app

/*
 * Talks to the update server over HTTPS. make_updater comes first, since its client and parsed
 * version serve the other two calls; check_for_release then fetches the manifest, and
 * download_package streams the package of the release it found. No signature is checked here: the
 * bytes and the release's signature go back to the caller for that.
 */
#include "update/updater.h"

#include <charconv>

#include "build_settings.h"

namespace corvala::update {
namespace {

std::string user_agent() { return std::string("User-Agent: corvala-updater/") + build::app_version; }

bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace

std::expected<Updater, CheckFailure> make_updater(const UpdaterSettings& settings, std::string_view current_version) {
  // Tested before a client is made; the package address is checked separately, when the manifest
  // is parsed.
  if (!settings.endpoint.starts_with("https://")) return std::unexpected(CheckFailure::setup);
  auto version = common::parse_semver(current_version);
  if (!version) return std::unexpected(CheckFailure::setup);
  // No overall time limit (0): a large package may take long; the stall limit ends a dead transfer.
  auto client = common::HttpsClient::create(settings.transport, {std::chrono::milliseconds{0}, update_connect_limit});
  if (!client) return std::unexpected(CheckFailure::setup);
  return Updater{settings.endpoint, *version, *client};
}

std::expected<std::optional<Release>, CheckFailure> check_for_release(const Updater& updater) {
  common::HttpsRequest request;
  request.url = updater.endpoint;
  request.headers = {"Accept: application/json", user_agent()};
  request.stall_limit = update_stall_limit;
  request.max_body = manifest_size_limit;
  auto response = updater.client->send(request);
  if (!response) return std::unexpected(CheckFailure::unreachable);
  // Must precede the success test: 204 lies within 200 to 299, and its empty body would then fail
  // as a manifest.
  if (response->head.status == 204) return std::nullopt;
  if (!is_success(response->head.status)) return std::unexpected(CheckFailure::unreachable);

  // The platform entry is looked up before the versions are compared: a manifest without one fails.
  auto release = parse_update_manifest(response->body);
  if (!release) return std::unexpected(CheckFailure::unreachable);
  // Equal and older versions both count as no update: with 1.2.0 running, 1.2.0 and 1.1.9 give
  // none and 1.2.1 is offered.
  if (common::compare_semver(release->version, updater.current_version) != std::strong_ordering::greater) {
    return std::nullopt;
  }
  return std::move(*release);
}

std::optional<std::uint64_t> parse_announced_length(std::optional<std::string_view> header) {
  if (!header) return std::nullopt;
  std::string_view digits = *header;
  // from_chars takes no plus sign, so one is removed here: "+512" gives 512, while "", "-1" and
  // "12 " give none.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  // Only digits remain by now, so an error means overflow: 18446744073709551616, one past the
  // largest 64-bit value, gives none instead of a wrapped length.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return length;
}

std::expected<std::vector<unsigned char>, std::string> download_package(const Updater& updater, const Release& release,
                                                                        const ChunkObserver& on_chunk) {
  std::vector<unsigned char> package;
  std::optional<std::uint64_t> announced;
  common::HttpsRequest request;
  request.url = release.url;
  request.headers = {"Accept: application/octet-stream", user_agent()};
  request.stall_limit = update_stall_limit;
  request.max_body = package_size_limit;
  // Stores the announced length for on_body to pass on. Both callbacks hold this function's locals
  // by reference, so they must not run after it returns.
  request.on_head = [&](const common::ResponseHead& head) {
    auto length = head.header("Content-Length");
    announced = parse_announced_length(length ? std::optional<std::string_view>(*length) : std::nullopt);
    return is_success(head.status);
  };
  request.on_body = [&](std::string_view chunk) {
    // The observer gets the announced length with each chunk, so it can set its total before it
    // counts the first bytes.
    on_chunk(announced, chunk.size());
    package.insert(package.end(), chunk.begin(), chunk.end());
    return true;
  };
  auto response = updater.client->send(request);
  if (!response) return std::unexpected("download failed: " + response.error().detail);
  return package;
}

}  // namespace corvala::update

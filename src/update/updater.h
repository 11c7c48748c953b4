#pragma once
// The updater: fetches the manifest, decides whether a release is offered and downloads its package.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/https_client.h"
#include "common/semver.h"
#include "update/update_manifest.h"

namespace corvala::update {

// What the updater is built from: the compiled-in settings and how to reach the network.
struct UpdaterSettings {
  std::string endpoint;    // https address of the manifest
  std::string public_key;  // Base64 of the minisign public key file
  common::TransportSettings transport;
};

// Limits the updater sets on every transfer, so a silent or endless server cannot hold an update.
inline constexpr std::chrono::milliseconds update_connect_limit{10'000};
inline constexpr std::chrono::seconds update_stall_limit{60};
inline constexpr std::size_t manifest_size_limit = 1 << 20;
inline constexpr std::size_t package_size_limit = std::size_t{512} << 20;

// Why a check did not answer; the command bodies turn these into their texts.
enum class CheckFailure { setup, unreachable };

struct Updater {
  std::string endpoint;
  common::SemanticVersion current_version;
  std::shared_ptr<common::HttpsClient> client;
};

// Fails when the endpoint is not an https address, the current version does not parse or the
// transport cannot be built.
std::expected<Updater, CheckFailure> make_updater(const UpdaterSettings& settings, std::string_view current_version);

// The release offered for this build, or none when the server answers 204 or the manifest's version
// is not newer than the running one.
std::expected<std::optional<Release>, CheckFailure> check_for_release(const Updater& updater);

// A decimal Content-Length, optionally after one "+", within 64 bits; otherwise none.
std::optional<std::uint64_t> parse_announced_length(std::optional<std::string_view> header);

// Called for every chunk with the announced length (if any) and the chunk's size, before the chunk is kept.
using ChunkObserver = std::function<void(std::optional<std::uint64_t> announced, std::size_t chunk)>;

// The whole package in memory; fails on any transport failure, a status outside 2xx or a package
// larger than the limit. The failure text is for tests, not for users.
std::expected<std::vector<unsigned char>, std::string> download_package(const Updater& updater, const Release& release,
                                                                        const ChunkObserver& on_chunk);

}  // namespace corvala::update

// The update manifest reader. An accepted manifest gives an https package address, a signature and a
// version whose text is exactly the version written back.

#include "update/update_manifest.h"
#include "common/semver.h"
#include "common/url_parser.h"
#include "fuzz_support.h"

using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto release = corvala::update::parse_update_manifest(corvala::fuzz::text_of(data, size));
  if (!release) return 0;
  const auto url = corvala::common::ParsedUrl::parse(release->url);
  require(url && url->part(CURLUPART_SCHEME) == "https", "a package address that is not https");
  require(!release->signature.empty(), "a release without a signature");
  require(corvala::common::semver_to_text(release->version) == release->version_text,
          "the version reads as another text");
  return 0;
}

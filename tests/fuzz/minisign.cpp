// The minisign public key and signature readers, and verification with a fixed key. The first input byte
// picks the file (bit 0: signature or public key) and whether the rest is already the Base64 text the
// update manifest carries (bit 1) or the file itself, which the harness encodes. An accepted file's
// binary lines decode to exactly their sizes: encoding what was read gives those lines back.

#include <sodium.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "update/minisign.h"

using namespace corvala::update;
using corvala::fuzz::require;

namespace {

// The key that signed the committed seeds (a key made for these seeds only).
constexpr std::string_view seed_public_key =
    "untrusted comment: minisign public key A191E5F1A90F8088\n"
    "RWSIgA+p8eWRoV47+4C2rtZoEBX98wTgtGZ6rH96u1a/UC/Em7MvfF3i\n";
constexpr std::string_view seed_message = "corvala update package";

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

template <std::size_t N>
std::string text_of(const std::array<unsigned char, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), N};
}

// The file's lines as the readers see them: a "\r" before the "\n" dropped.
std::vector<std::string> lines_of(std::string_view base64_text) {
  std::string file(base64_text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), base64_text.data(),
                        base64_text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return {};
  }
  file.resize(length);
  std::vector<std::string> lines;
  std::string_view rest = file;
  while (!rest.empty()) {
    auto [line, after] = corvala::fuzz::split_at(rest, '\n');
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (line.size() == rest.size()) break;
    rest = after;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = corvala::fuzz::text_of(data + 1, size - 1);
  const std::string given = data[0] & 2 ? std::string(rest) : base64(rest);

  if (data[0] & 1) {
    auto key = read_minisign_public_key(given);
    if (!key) return 0;
    const auto lines = lines_of(given);
    require(lines.size() >= 2 && lines[1] == base64("Ed" + text_of(key->key_id) + text_of(key->key)),
            "a public key line of another length was accepted");
    return 0;
  }

  auto signature = read_minisign_signature(given);
  if (signature) {
    const auto lines = lines_of(given);
    require(signature->algorithm.size() == 2, "an algorithm of another length");
    require(lines.size() >= 4 &&
                lines[1] == base64(signature->algorithm + text_of(signature->key_id) + text_of(signature->signature)),
            "a signature line of another length was accepted");
    require(lines[3] == base64(text_of(signature->global_signature)), "a global signature of another length");
  }
  static const std::string key = base64(seed_public_key);
  (void)verify_minisign(key, given, {reinterpret_cast<const unsigned char*>(seed_message.data()), seed_message.size()});
  return 0;
}

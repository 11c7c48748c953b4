// The page's reads of large answers: the address a read names, then the kept answer's next piece. Two
// answers are kept for each input, a small one and one of more than a piece; in the input, the byte 0x01
// stands for the first one's token and 0x02 for the second's, so addresses that name them can be reached,
// and 0x03 for the token of an answer kept for the page load before, let go when the current one began.
// A piece is served only for the answer address followed by exactly a token kept for the current load;
// reading on gives the answer whole, in order, and afterwards that token serves nothing. An answer that
// comes for the load that is gone is not kept.

#include <string>

#include "fuzz_support.h"
#include "platform/host/answer_address.h"
#include "platform/host/kept_answers.h"

using namespace corvala::host;
using corvala::fuzz::require;

namespace {

std::string text_of(const corvala::GBytesPtr& piece) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(piece.get(), &size));
  return {data, size};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeptAnswers kept;
  const KeptAnswers::Time now{};
  static const std::string small = R"({"status":200})";
  static const std::string large = "[" + std::string(answer_piece_size, '1') + "]";
  const PageLoad gone_load = kept.current_page_load();
  const auto gone = kept.keep(small, gone_load, now);
  kept.begin_page_load();
  require(!kept.keep(small, gone_load, now), "an answer kept for a page load that is gone");
  const auto first = kept.keep(small, kept.current_page_load(), now);
  const auto second = kept.keep(large, kept.current_page_load(), now);
  require(gone && first && second, "answers within the bound refused");

  std::string address;
  for (char c : corvala::fuzz::text_of(data, size)) {
    if (c == '\x01')
      address += *first;
    else if (c == '\x02')
      address += *second;
    else if (c == '\x03')
      address += *gone;
    else
      address += c;
  }

  const auto token = answer_token_of(address);
  if (token) require(std::string(answer_address) + std::string(*token) == address, "a token read from elsewhere");
  corvala::GBytesPtr piece = token ? kept.take_piece(*token, now) : nullptr;
  const std::string* answer = address == std::string(answer_address) + *first    ? &small
                              : address == std::string(answer_address) + *second ? &large
                                                                                 : nullptr;
  require((piece != nullptr) == (answer != nullptr), "a piece served for an address that names no answer");
  if (!piece) return 0;

  std::string read = text_of(piece);
  while (read.size() < answer->size()) {
    piece = kept.take_piece(*token, now);
    require(piece != nullptr && g_bytes_get_size(piece.get()) > 0, "an answer cut short");
    read += text_of(piece);
  }
  require(read == *answer, "an answer read differently");
  require(kept.take_piece(*token, now) == nullptr, "a read answer served again");
  return 0;
}

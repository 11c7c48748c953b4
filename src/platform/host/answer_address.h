#pragma once
// The addresses under which the page reads large answers: the answer scheme's one address followed by
// the answer's token. Kept apart from the serving so that the reader of these page-chosen addresses can
// be exercised without a web view.

#include <optional>
#include <string_view>

namespace corvala::host {

inline constexpr std::string_view answer_address = "ipc://localhost/";

// The token an address names; nothing for an address that is not the answer address and a token.
inline std::optional<std::string_view> answer_token_of(std::string_view address) {
  if (!address.starts_with(answer_address)) return std::nullopt;
  return address.substr(answer_address.size());
}

}  // namespace corvala::host

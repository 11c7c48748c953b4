#pragma once
// The addresses under which the page reads large answers, or lets them go unread: the answer
// scheme's addresses followed by the answer's token. Kept apart from the serving so that the reader
// of these page-chosen addresses can be exercised without a web view.

#include <optional>
#include <string_view>

namespace corvala::host {

inline constexpr std::string_view answer_address = "ipc://localhost/";

// Where the page lets an answer go unread (it holds the same value already): this address followed by
// the token. A token has no "/", so no such address ever names an answer to read.
inline constexpr std::string_view answer_release_address = "ipc://localhost/release/";

// The token an address names; nothing for an address that is not the answer address and a token.
inline std::optional<std::string_view> answer_token_of(std::string_view address) {
  if (!address.starts_with(answer_address)) return std::nullopt;
  return address.substr(answer_address.size());
}

// The token a release address names; nothing for any other address.
inline std::optional<std::string_view> released_token_of(std::string_view address) {
  if (!address.starts_with(answer_release_address)) return std::nullopt;
  return address.substr(answer_release_address.size());
}

}  // namespace corvala::host

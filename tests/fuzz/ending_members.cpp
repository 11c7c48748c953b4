// The members that say what a reply ends, read as the text streams past. Input: the reply body. However
// deep it nests, they are exactly what a JSON reader that builds the whole tree finds: the top-level
// object's "code" when it is a string and "authenticated" when it is a boolean (the last of a repeated
// key), and none of a text that is not JSON anywhere in it; only false says signed out.

#include <nlohmann/json.hpp>

#include "backend/ending_members.h"
#include "fuzz_support.h"
#include "json_checks.h"

using namespace corvala::backend;
using corvala::fuzz::require;
using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = corvala::fuzz::text_of(data, size);
  const EndingMembers members = read_ending_members(body);
  require(reply_says_signed_out(members) == (members.authenticated == false), "signed out without the flag false");

  const json text = corvala::fuzz::parse_json_text(body);
  const auto member = [&](const char* key) { return text.is_object() && text.contains(key) ? &text.at(key) : nullptr; };
  const json* code = member("code");
  const json* flag = member("authenticated");
  require(members.code == (code && code->is_string() ? std::optional(code->get<std::string>()) : std::nullopt),
          "a code read differently");
  require(members.authenticated == (flag && flag->is_boolean() ? std::optional(flag->get<bool>()) : std::nullopt),
          "a flag read differently");
  return 0;
}

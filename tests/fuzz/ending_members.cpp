// The members that say what a reply ends, read as the text streams past. Input: the reply body. Within
// the reply nesting limit they are exactly the top-level object's "code" when it is a string and
// "authenticated" when it is a boolean (the last of a repeated key), and none of a text that is not
// JSON; only false says signed out. A text nested deeper is read up to its first array or object
// too deep and no further: nothing that follows changes what is read.

#include <nlohmann/json.hpp>

#include "backend/ending_members.h"
#include "common/json_nesting.h"
#include "fuzz_support.h"
#include "json_checks.h"

using namespace corvala::backend;
using corvala::fuzz::require;
using nlohmann::json;

namespace {

bool same(const EndingMembers& a, const EndingMembers& b) {
  return a.code == b.code && a.authenticated == b.authenticated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = corvala::fuzz::text_of(data, size);
  const EndingMembers members = read_ending_members(body);
  require(reply_says_signed_out(members) == (members.authenticated == false), "signed out without the flag false");

  if (corvala::common::json_nests_deeper_than(body, 127)) {
    require(same(read_ending_members(std::string(body) + R"(]}"x",{)"), members),
            "a body read past its first level too deep");
    return 0;
  }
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

#include "backend/ending_members.h"

#include "common/json_surrogates.h"

#include <nlohmann/json.hpp>

namespace corvala::backend {
namespace {

using nlohmann::json;

enum class Member { other, code, authenticated };

Member member_named(std::string_view name) {
  if (name == "code") return Member::code;
  if (name == "authenticated") return Member::authenticated;
  return Member::other;
}

// Whether a JSON text can hold either member: a key is spelled as it is, or with an escape (`\u`), the
// only way to spell one of its letters otherwise. A body that does neither is not parsed at all.
bool may_name_a_member(std::string_view body) {
  return body.find(R"("code")") != std::string_view::npos ||
         body.find(R"("authenticated")") != std::string_view::npos || body.find("\\u") != std::string_view::npos;
}

// Follows the parser's events and keeps the two members of the top-level object; nothing else is held.
// The parser keeps no tree and does not recurse: it remembers one bit per open array or object, and
// this reader a count of them, so a body nested millions deep is read to its end in little memory.
class MemberReader final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return take(std::nullopt, std::nullopt); }
  bool boolean(bool flag) override { return take(std::nullopt, flag); }
  bool number_integer(number_integer_t) override { return take(std::nullopt, std::nullopt); }
  bool number_unsigned(number_unsigned_t) override { return take(std::nullopt, std::nullopt); }
  bool number_float(number_float_t, const string_t&) override { return take(std::nullopt, std::nullopt); }
  bool string(string_t& text) override { return take(std::move(text), std::nullopt); }
  bool binary(binary_t&) override { return take(std::nullopt, std::nullopt); }
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    // Keys one level down belong to the top-level value, which is then an object.
    if (depth_ == 1) member_ = member_named(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  EndingMembers members() && { return std::move(members_); }

 private:
  // Takes a value of the top-level object's member; any other value changes nothing.
  bool take(std::optional<std::string> text, std::optional<bool> flag) {
    if (depth_ != 1) return true;
    if (member_ == Member::code) members_.code = std::move(text);
    if (member_ == Member::authenticated) members_.authenticated = flag;
    member_ = Member::other;
    return true;
  }

  bool open() {
    take(std::nullopt, std::nullopt);  // an array or object as a member's value is neither a text nor a flag
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  EndingMembers members_;
  std::size_t depth_ = 0;
  Member member_ = Member::other;
};

}  // namespace

EndingMembers read_ending_members(std::string_view body) {
  if (!may_name_a_member(body)) return {};
  // The parser takes a NUL byte for the end of the text; a JSON text holds none.
  if (body.find('\0') != std::string_view::npos) return {};
  // Read with half a surrogate pair as U+FFFD, as the page reads the body; the text is copied only then.
  const auto mended = common::with_lone_surrogates_replaced(body);
  const std::string_view text = mended ? *mended : body;
  MemberReader reader;
  constexpr bool strict = true;            // nothing may follow the value
  constexpr bool ignore_comments = false;  // comments are not JSON
  const bool whole = json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, strict,
                                     ignore_comments);
  if (!whole) return {};
  return std::move(reader).members();
}

bool reply_says_signed_out(const EndingMembers& members) { return members.authenticated == false; }

}  // namespace corvala::backend

// The HTTPS client's reader of a reply's head and its header lookup. Input: a first line naming the header
// to look up, then the head as the service sent it, handed to the reader a line at a time (line feed
// included) until the reader says the head is complete, as libcurl does. The status has at most three
// digits; a complete head is not an interim one; kept lines are non-empty, carry no line end and no status
// line; the values found are trimmed, one per line of that name at most, and the single lookup gives the
// first.

#include <string>

#include "common/response_head_reader.h"
#include "fuzz_support.h"

using namespace corvala::common;
using corvala::fuzz::require;

namespace {

bool is_trimmed(std::string_view text) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  return text.empty() || (!is_blank(text.front()) && !is_blank(text.back()));
}

void check_lookup(const ResponseHead& head, std::string_view name) {
  const auto values = head.header_values(name);
  require(values.size() <= head.header_lines.size(), "more values than header lines");
  for (const auto& value : values) require(is_trimmed(value), "a value with surrounding white space");
  const auto first = head.header(name);
  require(values.empty() ? !first : first == values.front(), "the single lookup is not the first value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [name, rest] = corvala::fuzz::split_at(corvala::fuzz::text_of(data, size), '\n');
  ResponseHead head;
  bool complete = false;
  while (!rest.empty() && !complete) {
    const auto end = rest.find('\n');
    const std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
    rest.remove_prefix(line.size());
    complete = read_head_line(head, line) == HeadLine::completes_head;
  }

  require(head.status >= 0 && head.status <= 999, "a status of more than three digits");
  require(!complete || head.status < 100 || head.status >= 200, "an interim head taken as complete");
  for (const auto& line : head.header_lines) {
    const std::string_view text = line.view();
    require(!text.empty() && text.back() != '\n' && text.back() != '\r', "a header line empty or with its end");
    require(!text.starts_with("HTTP/"), "a status line kept as a header");
  }
  check_lookup(head, name);
  check_lookup(head, "Set-Cookie");
  return 0;
}

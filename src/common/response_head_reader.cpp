/*
 * Builds a reply's head from single lines and looks up headers in it afterwards. read_head_line
 * changes the ResponseHead it is given, and the two lookups scan the kept lines anew on each call,
 * so a header line is stored just as it came, less its line end.
 */
#include "common/response_head_reader.h"

#include "common/ascii_text.h"

namespace corvala::common {

HeadLine read_head_line(ResponseHead& head, std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim 1xx head before it is forgotten.
    head = {};
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      long status = 0;
      // At most three digits count and the first other character ends them: "HTTP/2 200" gives
      // 200, and no digit gives 0.
      for (char c : line.substr(space + 1, 3)) {
        if (c < '0' || c > '9') break;
        status = status * 10 + (c - '0');
      }
      head.status = status;
    }
    return HeadLine::taken;
  }
  if (line.empty()) return head.status >= 100 && head.status < 200 ? HeadLine::taken : HeadLine::completes_head;
  head.header_lines.emplace_back(line);
  return HeadLine::taken;
}

std::vector<std::string> ResponseHead::header_values(std::string_view name) const {
  std::vector<std::string> values;
  for (const SecretText& line : header_lines) {
    std::string_view view = line.view();
    auto colon = view.find(':');
    // A kept line without a colon has no name to match, so it is passed over here.
    if (colon == std::string_view::npos) continue;
    if (equals_ignoring_ascii_case(trim_spaces_and_tabs(view.substr(0, colon)), name)) {
      values.emplace_back(trim_spaces_and_tabs(view.substr(colon + 1)));
    }
  }
  return values;
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
  auto values = header_values(name);
  if (values.empty()) return std::nullopt;
  // Of a repeated header, the one received first is given.
  return std::move(values.front());
}

}  // namespace corvala::common

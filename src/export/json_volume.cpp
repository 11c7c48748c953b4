#include "export/json_volume.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace corvala::exports {

namespace {

constexpr std::size_t max_nesting = 127;

// Follows the nesting only; the values themselves are not kept.
class NestingCheck : public nlohmann::json::json_sax_t {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() { return ++depth_ <= max_nesting; }
  bool leave() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
};

}  // namespace

bool is_valid_json_volume(std::span<const std::uint8_t> content) {
  // The reader would skip a byte-order mark silently; a volume must not carry one.
  if (content.size() >= 3 && content[0] == 0xEF && content[1] == 0xBB && content[2] == 0xBF) return false;
  // The reader takes a NUL byte for the end of the input; no valid JSON text holds one.
  if (std::find(content.begin(), content.end(), 0) != content.end()) return false;
  NestingCheck check;
  return nlohmann::json::sax_parse(content.begin(), content.end(), &check, nlohmann::json::input_format_t::json,
                                   /*strict=*/true);
}

}  // namespace corvala::exports

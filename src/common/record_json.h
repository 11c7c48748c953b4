#pragma once
// The JSON form of the records kept in the credential store: a strict reader that keeps what a generic
// parser would hide (repeated keys, how a number was written, nesting depth) and an exact compact writer.

#include "common/secret_text.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvala::common::record_json {

// A parsed value. Object members stay in text order with repeats; numbers are told apart by their spelling.
struct Value {
  enum class Kind { null, boolean, integer, other_number, string, array, object };
  // Declared here and defined with the reader, so that checking whether a member pair can be made does not
  // need this type complete before it is (clang with libstdc++ 12 otherwise refuses the recursion).
  Value() noexcept;

  Kind kind = Kind::null;
  bool boolean = false;
  std::uint64_t integer = 0;  // Kind::integer: written as a non-negative integer without fraction or exponent
  std::string text;           // Kind::string, escapes decoded
  std::vector<Value> items;   // Kind::array
  std::vector<std::pair<std::string, Value>> members;  // Kind::object
};

// Arrays and objects may nest this deep, the outermost counting as the first level.
inline constexpr std::size_t max_depth = 127;

// Exactly one JSON value with only space, tab, line feed and carriage return around and between tokens.
// An escape of half a surrogate pair is refused, not read as U+FFFD as service replies are: the writer
// below never writes an escape above U+001F, so one in a record is damage, and a record holding secrets
// and identifiers is never taken with one of its characters changed. Failures carry an internal
// description, never shown to the user.
std::expected<Value, std::string> parse(std::string_view text);

// Zeroes every text of the tree, keys included, so a parsed record leaves no copy of its secrets behind.
void wipe_texts(Value& value) noexcept;

enum class ExtraKeys { skip, refuse };

struct Field {
  std::string_view key;
  bool required;
};

// A record's JSON shape. The array form holds at least every field up to the last required one and at most
// all fields.
struct Shape {
  std::span<const Field> fields;
  ExtraKeys extra_keys;
};

// Matches the object form (keys in any order) or the array form (values by position) to the fields. The
// answer holds one entry per field in declaration order: the value given for it, or null when it is absent.
// A repeated field key, a missing required field, a refused extra key, a wrong array length or another kind
// of value fail.
std::expected<std::vector<const Value*>, std::string> match_fields(const Value& record, const Shape& shape);

// Typed readers of one matched entry (null pointer = absent).
std::expected<std::uint64_t, std::string> read_integer(const Value* value, std::uint64_t max);
std::expected<std::string, std::string> read_string(const Value* value);
std::expected<SecretText, std::string> read_secret_string(const Value* value);
std::expected<bool, std::string> read_boolean(const Value* value);
// Absent or null mean none.
std::expected<std::optional<std::string>, std::string> read_optional_string(const Value* value);
// Absent means false; null is refused.
std::expected<bool, std::string> read_flag(const Value* value);
// True when the entry is absent or null, so an optional nested record is none.
bool is_absent(const Value* value);

// Writes one record as compact JSON, keys in the order they are given. Strings escape only the quotation
// mark, the reverse solidus and the controls below U+0020 ("\b", "\t", "\n", "\f", "\r", else "\u00xx").
class RecordWriter {
 public:
  RecordWriter& begin_object();
  RecordWriter& end_object();
  RecordWriter& key(std::string_view name);
  RecordWriter& string(std::string_view text);
  RecordWriter& optional_string(const std::optional<std::string>& text);
  RecordWriter& integer(std::uint64_t number);
  RecordWriter& boolean(bool flag);
  RecordWriter& null();

  // The written text; fails when a string was not UTF-8 or the objects are not balanced. Records are kept
  // in the credential store, so the text is built and handed on in a buffer that is zeroed when released.
  std::expected<SecretText, std::string> finish() &&;

 private:
  SecretText out_;
  std::vector<bool> first_in_object_;
  bool unbalanced_ = false;
  bool invalid_text_ = false;
};

}  // namespace corvala::common::record_json

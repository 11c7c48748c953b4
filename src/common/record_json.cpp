/*
 * Turns a stored JSON text into a Value tree, picks a record's fields out of it, and writes
 * records back as compact JSON. parse runs nlohmann's event parser into TreeBuilder, which keeps
 * repeated keys so that match_fields can refuse them. match_fields returns pointers into the tree
 * for the read functions to convert, so the tree must outlive them. RecordWriter appends to one
 * buffer and notes mistakes in flags, which finish reports.
 */
#include "common/record_json.h"

#include "common/try.h"
#include "common/utf8.h"

#include <nlohmann/json.hpp>

namespace corvala::common::record_json {

Value::Value() noexcept = default;

namespace {

using nlohmann::json;

// Builds the Value tree from the parser's events, refusing nesting beyond max_depth.
class TreeBuilder final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return add(Value{}); }
  bool boolean(bool flag) override {
    Value value;
    value.kind = Value::Kind::boolean;
    value.boolean = flag;
    return add(std::move(value));
  }
  // Negative integers, "-0" included, and fractions, exponents or values beyond 64 bits.
  bool number_integer(number_integer_t) override { return add(other_number()); }
  // 18446744073709551616, one past the 64-bit maximum, arrives here as a float, so read_integer
  // refuses it by kind instead of taking a rounded value.
  bool number_float(number_float_t, const string_t&) override { return add(other_number()); }
  bool number_unsigned(number_unsigned_t number) override {
    Value value;
    value.kind = Value::Kind::integer;
    value.integer = number;
    return add(std::move(value));
  }
  bool string(string_t& text) override {
    Value value;
    value.kind = Value::Kind::string;
    value.text = std::move(text);
    return add(std::move(value));
  }
  bool binary(binary_t&) override { return fail("binary value"); }
  bool start_object(std::size_t) override { return open(Value::Kind::object); }
  // The key waits here until its value arrives. add or open moves it into the parent before a
  // nested object's own keys can overwrite it.
  bool key(string_t& name) override {
    pending_key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::Kind::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    return fail(error.what());
  }

  // The error is checked first because a failure can follow a finished root: `1 2` sets done_,
  // then strict mode reports the second number.
  std::expected<Value, std::string> result() && {
    if (!error_.empty()) return std::unexpected(error_);
    if (!done_) return std::unexpected("no value");
    return std::move(root_);
  }

 private:
  // The number itself is dropped. None of the readers below accepts this kind, and the kind is
  // enough for their messages.
  static Value other_number() {
    Value value;
    value.kind = Value::Kind::other_number;
    return value;
  }

  // Returning false makes the parser stop. The first message is kept, and result takes a non-empty
  // one as failure.
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // Places a finished value into its container, or makes it the root.
  bool add(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
      done_ = true;
      return true;
    }
    Value& parent = *open_.back();
    if (parent.kind == Value::Kind::object) {
      parent.members.emplace_back(std::move(pending_key_), std::move(value));
    } else {
      parent.items.push_back(std::move(value));
    }
    return true;
  }

  bool open(Value::Kind kind) {
    // The size counts containers already open, so max_depth of them may nest and one more is
    // refused. This also bounds the recursion in wipe_texts.
    if (open_.size() >= max_depth) return fail("nesting deeper than 127 levels");
    Value value;
    value.kind = kind;
    if (open_.empty()) {
      root_ = std::move(value);
      open_.push_back(&root_);
      return true;
    }
    Value& parent = *open_.back();
    if (parent.kind == Value::Kind::object) {
      parent.members.emplace_back(std::move(pending_key_), std::move(value));
      // The container is stored before it is filled, so the pointer must be to the element in the
      // parent, not to the local value.
      open_.push_back(&parent.members.back().second);
    } else {
      parent.items.push_back(std::move(value));
      open_.push_back(&parent.items.back());
    }
    return true;
  }

  // done_ is set when the outermost container closes, so a text that ends halfway never counts as
  // a value.
  bool close() {
    open_.pop_back();
    if (open_.empty()) done_ = true;
    return true;
  }

  Value root_;
  // Containers still open, outermost first. Their addresses stay put: only the innermost one grows.
  std::vector<Value*> open_;
  std::string pending_key_;
  std::string error_;
  bool done_ = false;
};

const char* kind_name(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return "boolean";
    case Value::Kind::integer: return "integer";
    case Value::Kind::other_number: return "number";
    case Value::Kind::string: return "string";
    case Value::Kind::array: return "array";
    case Value::Kind::object: return "object";
  }
  return "value";
}

// Names the two kinds and not the value's content, which keeps a secret out of the message.
std::string unexpected_kind(std::string_view wanted, const Value& value) {
  return std::string("expected ") + std::string(wanted) + ", found " + kind_name(value.kind);
}

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) {
  // The parser would skip a byte-order mark; stored records allow nothing but JSON white space around them.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected("byte-order mark");
  // The parser takes a NUL byte for the end of the input; in valid JSON text it can stand nowhere.
  if (text.find('\0') != std::string_view::npos) return std::unexpected("NUL byte");
  TreeBuilder builder;
  constexpr bool strict = true;            // nothing may follow the value
  constexpr bool ignore_comments = false;  // comments are not JSON
  // The returned flag is not needed: a failed parse has left its message in the builder, and
  // result turns that into the error.
  json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, strict, ignore_comments);
  return std::move(builder).result();
}

// The result has one slot per field in the shape's order, null where the record gives nothing.
// Object keys may come in any order; array values match by position, and a longer array is refused
// whatever extra_keys says.
std::expected<std::vector<const Value*>, std::string> match_fields(const Value& record, const Shape& shape) {
  const auto& fields = shape.fields;
  std::vector<const Value*> matched(fields.size(), nullptr);
  // Shortest array that still reaches the last required field. With required, optional, required,
  // optional it becomes 3, so arrays of 3 or 4 values fit.
  std::size_t minimum = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required) minimum = i + 1;
  }

  if (record.kind == Value::Kind::array) {
    if (record.items.size() < minimum || record.items.size() > fields.size()) {
      return std::unexpected("array of " + std::to_string(record.items.size()) + " values");
    }
    for (std::size_t i = 0; i < record.items.size(); ++i) matched[i] = &record.items[i];
    return matched;
  }
  if (record.kind != Value::Kind::object) return std::unexpected(unexpected_kind("object or array", record));

  for (const auto& [name, value] : record.members) {
    std::size_t index = 0;
    while (index < fields.size() && fields[index].key != name) ++index;
    if (index == fields.size()) {
      if (shape.extra_keys == ExtraKeys::refuse) return std::unexpected("unknown key \"" + name + "\"");
      continue;
    }
    // A slot already filled means a repeat, even if the first value was null, since the slot then
    // points at a null Value.
    if (matched[index] != nullptr) return std::unexpected("repeated key \"" + name + "\"");
    matched[index] = &value;
  }
  // Presence alone counts here. A required key holding null passes and is left to the field's
  // reader to refuse by kind.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && matched[i] == nullptr) {
      return std::unexpected("missing key \"" + std::string(fields[i].key) + "\"");
    }
  }
  return matched;
}

bool is_absent(const Value* value) { return value == nullptr || value->kind == Value::Kind::null; }

// `max` is inclusive, which lets integer_field narrow without loss: for a 16-bit member 65535
// passes and 65536 fails.
std::expected<std::uint64_t, std::string> read_integer(const Value* value, std::uint64_t max) {
  if (value == nullptr) return std::unexpected("missing integer");
  if (value->kind != Value::Kind::integer) return std::unexpected(unexpected_kind("integer", *value));
  if (value->integer > max) return std::unexpected("integer out of range");
  return value->integer;
}

// Clears the whole capacity, not just the current length. Kinds and structure stay, but the texts
// are gone, so copy out whatever is needed first, as read_record does.
void wipe_texts(Value& value) noexcept {
  secure_zero(value.text.data(), value.text.capacity());
  for (Value& item : value.items) wipe_texts(item);
  for (auto& [key, member] : value.members) {
    secure_zero(key.data(), key.capacity());
    wipe_texts(member);
  }
}

namespace {

// The view points into the tree and is good only until the tree is wiped or destroyed; both
// callers build their own text from it at once.
std::expected<std::string_view, std::string> string_text(const Value* value) {
  if (value == nullptr) return std::unexpected("missing string");
  if (value->kind != Value::Kind::string) return std::unexpected(unexpected_kind("string", *value));
  return value->text;
}

}  // namespace

std::expected<std::string, std::string> read_string(const Value* value) {
  return std::string(CORVALA_TRY(string_text(value)));
}

// Goes from the tree's view straight to SecretText, with no plain std::string in between.
std::expected<SecretText, std::string> read_secret_string(const Value* value) {
  return SecretText(CORVALA_TRY(string_text(value)));
}

std::expected<bool, std::string> read_boolean(const Value* value) {
  if (value == nullptr) return std::unexpected("missing boolean");
  if (value->kind != Value::Kind::boolean) return std::unexpected(unexpected_kind("boolean", *value));
  return value->boolean;
}

// An empty string is a value, not none.
std::expected<std::optional<std::string>, std::string> read_optional_string(const Value* value) {
  if (is_absent(value)) return std::optional<std::string>{};
  return read_string(value);
}

// Does not use is_absent: a null must reach read_boolean and fail there.
std::expected<bool, std::string> read_flag(const Value* value) {
  if (value == nullptr) return false;
  return read_boolean(value);
}

RecordWriter& RecordWriter::begin_object() {
  out_.push_back('{');
  first_in_object_.push_back(true);
  return *this;
}

// An end without a begin is flagged, because pop_back on an empty vector is undefined.
RecordWriter& RecordWriter::end_object() {
  out_.push_back('}');
  if (first_in_object_.empty()) {
    unbalanced_ = true;
  } else {
    first_in_object_.pop_back();
  }
  return *this;
}

// Separators come from here, not from the value methods. In {"a":1,"b":2} the first key finds true
// and clears it; the second finds false and writes the comma.
RecordWriter& RecordWriter::key(std::string_view name) {
  if (!first_in_object_.empty()) {
    if (!first_in_object_.back()) out_.push_back(',');
    first_in_object_.back() = false;
  }
  string(name);
  out_.push_back(':');
  return *this;
}

RecordWriter& RecordWriter::string(std::string_view text) {
  // Writing goes on after bad text so that calls can be chained; finish then withholds the result.
  if (!is_valid_utf8(text)) invalid_text_ = true;
  static constexpr char digits[] = "0123456789abcdef";
  out_.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"': out_.append("\\\""); break;
      case '\\': out_.append("\\\\"); break;
      case '\b': out_.append("\\b"); break;
      case '\t': out_.append("\\t"); break;
      case '\n': out_.append("\\n"); break;
      case '\f': out_.append("\\f"); break;
      case '\r': out_.append("\\r"); break;
      default:
        // Where char is signed, bytes of multi-byte UTF-8 characters are negative and would pass
        // for control characters without the cast.
        if (static_cast<unsigned char>(c) < 0x20) {
          out_.append("\\u00");
          out_.push_back(digits[c >> 4]);
          out_.push_back(digits[c & 0x0f]);
        } else {
          out_.push_back(c);
        }
    }
  }
  out_.push_back('"');
  return *this;
}

RecordWriter& RecordWriter::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : null();
}

RecordWriter& RecordWriter::integer(std::uint64_t number) {
  out_.append(std::to_string(number));
  return *this;
}

RecordWriter& RecordWriter::boolean(bool flag) {
  out_.append(flag ? "true" : "false");
  return *this;
}

RecordWriter& RecordWriter::null() {
  out_.append("null");
  return *this;
}

// Consumes the writer, as the buffer is moved out. The flag catches an end too many, a non-empty
// stack one too few.
std::expected<SecretText, std::string> RecordWriter::finish() && {
  if (invalid_text_) return std::unexpected("text is not UTF-8");
  if (unbalanced_ || !first_in_object_.empty() || out_.empty()) return std::unexpected("unbalanced record");
  return std::move(out_);
}

}  // namespace corvala::common::record_json

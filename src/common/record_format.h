#pragma once
// A stored record's fields described once. The strict reader and the exact writer both walk the same
// description, so each field's key, position, presence rule and JSON type are written in one place.

#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/record_json.h"
#include "common/try.h"

namespace corvala::common::record_json {

template <typename Record>
struct FieldFormat {
  Field field;  // key, and whether the field must be given
  // Reads the matched value (null pointer = absent) into the record; an internal description on failure.
  std::function<std::expected<void, std::string>(const Value* value, Record& into)> read;
  std::function<void(RecordWriter& out, const Record& from)> write;
};

// The fields in key order (also the array form's positions) and what to do with keys not among them.
template <typename Record>
class RecordFormat {
 public:
  RecordFormat(std::initializer_list<FieldFormat<Record>> fields, ExtraKeys extra_keys)
      : fields_(fields), extra_keys_(extra_keys) {
    for (const auto& format : fields_) keys_.push_back(format.field);
  }

  const std::vector<FieldFormat<Record>>& fields() const { return fields_; }
  Shape shape() const { return {keys_, extra_keys_}; }

 private:
  std::vector<FieldFormat<Record>> fields_;
  std::vector<Field> keys_;
  ExtraKeys extra_keys_;
};

// Reads one record, object or array form, every field by its description. Failures name the field.
template <typename Record>
std::expected<Record, std::string> read_fields(const Value& value, const RecordFormat<Record>& format) {
  const std::vector<const Value*> matched = CORVALA_TRY(match_fields(value, format.shape()));
  Record record{};
  const auto& fields = format.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (auto read = fields[i].read(matched[i], record); !read) {
      return std::unexpected(std::string(fields[i].field.key) + ": " + read.error());
    }
  }
  return record;
}

// Writes one record as an object with every described key, in order.
template <typename Record>
void write_fields(RecordWriter& out, const Record& record, const RecordFormat<Record>& format) {
  out.begin_object();
  for (const auto& field : format.fields()) {
    out.key(field.field.key);
    field.write(out, record);
  }
  out.end_object();
}

// The strict reader of a whole stored text. The parsed tree is zeroed once the record is read.
template <typename Record>
std::expected<Record, std::string> read_record(std::string_view text, const RecordFormat<Record>& format) {
  Value root = CORVALA_TRY(parse(text));
  auto record = read_fields(root, format);
  wipe_texts(root);
  return record;
}

// The exact compact writer; fails only when a text is not UTF-8.
template <typename Record>
std::expected<SecretText, std::string> write_record(const Record& record, const RecordFormat<Record>& format) {
  RecordWriter out;
  write_fields(out, record, format);
  return std::move(out).finish();
}

// The field kinds stored records use.

// Required non-negative integer, at most what the member's type holds.
template <typename Record, std::unsigned_integral Number>
FieldFormat<Record> integer_field(std::string_view key, Number Record::*member) {
  return {{key, true},
          [member](const Value* value, Record& into) -> std::expected<void, std::string> {
            into.*member = static_cast<Number>(CORVALA_TRY(read_integer(value, std::numeric_limits<Number>::max())));
            return {};
          },
          [member](RecordWriter& out, const Record& from) { out.integer(from.*member); }};
}

// Required string.
template <typename Record>
FieldFormat<Record> text_field(std::string_view key, std::string Record::*member) {
  return {{key, true},
          [member](const Value* value, Record& into) -> std::expected<void, std::string> {
            into.*member = CORVALA_TRY(read_string(value));
            return {};
          },
          [member](RecordWriter& out, const Record& from) { out.string(from.*member); }};
}

// Required string that is a secret.
template <typename Record>
FieldFormat<Record> secret_text_field(std::string_view key, SecretText Record::*member) {
  return {{key, true},
          [member](const Value* value, Record& into) -> std::expected<void, std::string> {
            into.*member = CORVALA_TRY(read_secret_string(value));
            return {};
          },
          [member](RecordWriter& out, const Record& from) { out.string((from.*member).view()); }};
}

// Optional string: absent or null read as none; none is written as null.
template <typename Record>
FieldFormat<Record> optional_text_field(std::string_view key, std::optional<std::string> Record::*member) {
  return {{key, false},
          [member](const Value* value, Record& into) -> std::expected<void, std::string> {
            into.*member = CORVALA_TRY(read_optional_string(value));
            return {};
          },
          [member](RecordWriter& out, const Record& from) { out.optional_string(from.*member); }};
}

// Required true or false.
template <typename Record>
FieldFormat<Record> boolean_field(std::string_view key, bool Record::*member) {
  return {{key, true},
          [member](const Value* value, Record& into) -> std::expected<void, std::string> {
            into.*member = CORVALA_TRY(read_boolean(value));
            return {};
          },
          [member](RecordWriter& out, const Record& from) { out.boolean(from.*member); }};
}

// Optional true or false: absent reads as false, null is refused; always written.
template <typename Record>
FieldFormat<Record> flag_field(std::string_view key, bool Record::*member) {
  return {{key, false},
          [member](const Value* value, Record& into) -> std::expected<void, std::string> {
            into.*member = CORVALA_TRY(read_flag(value));
            return {};
          },
          [member](RecordWriter& out, const Record& from) { out.boolean(from.*member); }};
}

// Optional nested record: absent or null read as none; none is written as null.
template <typename Record, typename Nested>
FieldFormat<Record> record_field(std::string_view key, std::optional<Nested> Record::*member,
                                 RecordFormat<Nested> format) {
  return {{key, false},
          [member, format](const Value* value, Record& into) -> std::expected<void, std::string> {
            if (is_absent(value)) {
              into.*member = std::nullopt;
              return {};
            }
            into.*member = CORVALA_TRY(read_fields(*value, format));
            return {};
          },
          [member, format](RecordWriter& out, const Record& from) {
            if (from.*member) {
              write_fields(out, *(from.*member), format);
            } else {
              out.null();
            }
          }};
}

}  // namespace corvala::common::record_json

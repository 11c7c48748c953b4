// The strict reader of stored records: any text either fails or gives a value that the exact writer writes
// back to a text reading as the same value.

#include "common/record_json.h"
#include "fuzz_support.h"

namespace {

namespace rj = corvala::common::record_json;
using corvala::fuzz::require;

// False when the value holds a number the writer has no form for.
bool write_value(rj::RecordWriter& out, const rj::Value& value) {
  switch (value.kind) {
    case rj::Value::Kind::null: out.null(); return true;
    case rj::Value::Kind::boolean: out.boolean(value.boolean); return true;
    case rj::Value::Kind::integer: out.integer(value.integer); return true;
    case rj::Value::Kind::string: out.string(value.text); return true;
    // Neither kind can be written, so a value such as {"a":[1]} passes the depth check but never
    // reaches the round-trip comparison.
    case rj::Value::Kind::other_number:
    case rj::Value::Kind::array: return false;
    case rj::Value::Kind::object:
      out.begin_object();
      for (const auto& [key, member] : value.members) {
        out.key(key);
        // Stopping here leaves the object open in the writer, so after a false result the output
        // must be dropped, as the caller does by returning before finish().
        if (!write_value(out, member)) return false;
      }
      out.end_object();
      return true;
  }
  return false;
}

// Members are compared by position, so order counts: {"a":1,"b":2} and {"b":2,"a":1} differ at
// index 0.
bool same(const rj::Value& a, const rj::Value& b) {
  // Equal sizes must be settled first, because the loops below index b by the bounds of a.
  if (a.kind != b.kind || a.boolean != b.boolean || a.integer != b.integer || a.text != b.text ||
      a.items.size() != b.items.size() || a.members.size() != b.members.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (!same(a.items[i], b.items[i])) return false;
  }
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    if (a.members[i].first != b.members[i].first || !same(a.members[i].second, b.members[i].second)) return false;
  }
  return true;
}

// Counts nested containers along the deepest path: a bare number gives 0, {} gives 1 and {"a":[1]}
// gives 2, as the inner array adds 1 and the object another.
std::size_t depth_of(const rj::Value& value) {
  std::size_t deepest = 0;
  for (const auto& item : value.items) deepest = std::max(deepest, depth_of(item));
  for (const auto& member : value.members) deepest = std::max(deepest, depth_of(member.second));
  const bool nests = value.kind == rj::Value::Kind::array || value.kind == rj::Value::Kind::object;
  return deepest + (nests ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = rj::parse(corvala::fuzz::text_of(data, size));
  if (!value) return 0;
  // Checked before writing, so that values holding arrays or other numbers, which end the run
  // below, are held to the limit too.
  require(depth_of(*value) <= rj::max_depth, "a value nested deeper than the limit was read");

  rj::RecordWriter out;
  if (!write_value(out, *value)) return 0;
  auto written = std::move(out).finish();
  require(written.has_value(), "a value read from valid text could not be written");
  auto again = rj::parse(written->view());
  require(again.has_value(), "the written text does not read");
  require(same(*value, *again), "the written text reads as another value");
  return 0;
}

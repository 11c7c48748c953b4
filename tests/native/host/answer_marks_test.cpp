// What the page is told of a large answer: how many bytes it reads and the digest an unchanged one is
// known by, and a reply's head. A reply's digest is made from its parts without writing its text, so it
// must say what the text would: equal replies share a digest, and replies whose texts differ never do.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/native_response.h"
#include "platform/host/answer_handoff.h"

namespace corvala::host {
namespace {

using backend::NativeResponse;

// A body of `size` bytes of every value, so that its numbers have one, two and three digits.
std::string body_of(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t at = 0; at < size; ++at) body[at] = static_cast<char>((at * 7) % 256);
  return body;
}

const NativeResponse base{200, "application/json", body_of(400 << 10)};

std::string digest_of(const NativeResponse& reply) {
  const auto marks = handed_off_marks(reply);
  return marks ? marks->digest : "no marks";
}

struct ChangeCase {
  const char* name;
  NativeResponse reply;
};

TEST(AnswerMarks, RepliesShareADigestExactlyWhenTheirTextsAreEqual) {
  ASSERT_TRUE(handed_off_marks(base).has_value()) << "large enough to be handed off";
  const NativeResponse same{base.status, std::string(base.contentType), std::string(base.bytes)};
  EXPECT_EQ(digest_of(same), digest_of(base));

  auto with_byte = [](std::size_t at, char value) {
    NativeResponse changed = base;
    changed.bytes[at] = value;
    return changed;
  };
  const std::vector<ChangeCase> changes = {
      {"status", {201, base.contentType, base.bytes}},
      {"content type", {200, "application/json; charset=utf-8", base.bytes}},
      {"content type's case", {200, "Application/json", base.bytes}},
      {"first body byte", with_byte(0, 1)},
      {"a middle body byte",
       with_byte(base.bytes.size() / 2, static_cast<char>(base.bytes[base.bytes.size() / 2] + 1))},
      {"last body byte", with_byte(base.bytes.size() - 1, 0)},
      {"one body byte more", {200, base.contentType, base.bytes + "\x01"}},
      {"one body byte less", {200, base.contentType, base.bytes.substr(1)}},
      // A byte moved from the end of the content type to the start of the body: one text for both if
      // the parts were hashed one after the other without their bounds.
      {"a byte moved between the parts", {200, "application/jso", "n" + base.bytes}},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    ASSERT_NE(backend::serialize_native_response(change.reply), backend::serialize_native_response(base));
    EXPECT_NE(digest_of(change.reply), digest_of(base));
  }
}

TEST(AnswerMarks, AReplyAndATextAreNeverKnownForOneAnother) {
  // A body large enough that the text made of the reply's parts is handed off too.
  const NativeResponse reply{200, "application/json", body_of(answer_handoff_threshold)};
  // The text a digest of the reply's parts would be made of, if both were hashed alike.
  const std::string parts = backend::native_response_head(reply) + reply.bytes;
  EXPECT_NE(handed_off_marks(parts).value().digest, digest_of(reply));
  // The reply's own text is known as a text, not as that reply.
  EXPECT_NE(handed_off_marks(backend::serialize_native_response(reply)).value().digest, digest_of(reply));
}

// A reply whose answer text is exactly `size` bytes: numbers of one digit, and one of two where the
// length's parity needs it.
NativeResponse reply_of_text_size(std::size_t size) {
  NativeResponse reply{200, "text/plain", ""};
  const std::size_t head = backend::native_response_head(reply).size();
  // n one-digit numbers take 2n - 1 characters, and the closing "]}" two more.
  const std::size_t numbers = size - head - 2;
  reply.bytes = std::string((numbers + 1) / 2, '\x07');
  if (numbers % 2 == 0) reply.bytes.back() = '\x0a';
  return reply;
}

// A reply is handed off when its text would be large, and the page then reads its body as it is, told
// its head: the head completed with "]}" reads as the reply's status and content type.
TEST(AnswerMarks, AReplyIsHandedOffByItsTextsLengthAndReadAsItsBodyAndHead) {
  for (const NativeResponse& reply : {base, NativeResponse{404, "a \"quoted\" \x01 type", body_of(3 << 20)},
                                      reply_of_text_size(answer_handoff_threshold)}) {
    const auto marks = handed_off_marks(reply);
    ASSERT_TRUE(marks.has_value());
    EXPECT_EQ(marks->size, reply.bytes.size());
    ASSERT_TRUE(marks->reply_head.has_value());
    const auto head = nlohmann::json::parse(*marks->reply_head + "]}");
    EXPECT_EQ(head,
              (nlohmann::json{
                  {"status", reply.status}, {"contentType", reply.contentType}, {"bytes", nlohmann::json::array()}}));
    EXPECT_EQ(handed_off_bytes(reply), reply.bytes);
  }
  const NativeResponse just_below = reply_of_text_size(answer_handoff_threshold - 1);
  ASSERT_EQ(backend::serialize_native_response(just_below).size(), answer_handoff_threshold - 1);
  EXPECT_FALSE(handed_off_marks(just_below).has_value());
  EXPECT_FALSE(handed_off_marks(std::string(answer_handoff_threshold - 1, 'a')).has_value());
  const auto text_marks = handed_off_marks(std::string(answer_handoff_threshold, 'a'));
  ASSERT_TRUE(text_marks.has_value());
  EXPECT_EQ(text_marks->size, answer_handoff_threshold);
  EXPECT_FALSE(text_marks->reply_head.has_value()) << "a text is read as it is";
}

}  // namespace
}  // namespace corvala::host

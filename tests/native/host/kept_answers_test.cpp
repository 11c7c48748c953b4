// The bounds of the large answers waiting for the page: how much may wait at once, and how long an
// answer may sit between two pieces read.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/host/kept_answers.h"

namespace corvala::host {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t one_mib = std::size_t{1} << 20;

std::string piece_text(const GBytesPtr& piece) {
  if (!piece) return "none";
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(piece.get(), &size));
  return std::string(data, size);
}

TEST(KeptAnswers, RefusesTheAnswerBeyondTheLimitAndDropsNothingKept) {
  KeptAnswers kept;
  const KeptAnswers::Time start{};
  std::vector<std::string> tokens;
  for (std::size_t index = 0; index < kept_answers_limit / one_mib; ++index) {
    auto token = kept.keep(std::string(one_mib, static_cast<char>('a' + index % 26)), kept.current_page_load(), start);
    ASSERT_TRUE(token.has_value()) << index;
    tokens.push_back(*token);
  }
  const auto refused = kept.keep("x", kept.current_page_load(), start);
  ASSERT_FALSE(refused.has_value()) << "one byte beyond the limit";
  EXPECT_EQ(refused.error(), too_many_unread_answers_text);

  // Every kept answer is still there, and one read to its end makes room for as much again.
  for (std::size_t index = 0; index < tokens.size(); ++index) {
    EXPECT_EQ(piece_text(kept.take_piece(tokens[index], start)).front(), static_cast<char>('a' + index % 26));
  }
  while (kept.take_piece(tokens.front(), start)) {}
  EXPECT_TRUE(kept.keep(std::string(one_mib, 'z'), kept.current_page_load(), start).has_value());
  EXPECT_FALSE(kept.keep("x", kept.current_page_load(), start).has_value());

  kept.begin_page_load();
  EXPECT_TRUE(kept.keep(std::string(kept_answers_limit, 'y'), kept.current_page_load(), start).has_value())
      << "released answers hold nothing";
}

// The page lets an answer it holds already go unread: its room is free at once, whether none or some
// of it was read, and its token serves nothing after.
TEST(KeptAnswers, AReleasedAnswerIsGoneAtOnceAndMakesRoom) {
  KeptAnswers kept;
  const KeptAnswers::Time start{};
  std::vector<std::string> tokens;
  for (std::size_t index = 0; index < kept_answers_limit / one_mib; ++index) {
    tokens.push_back(kept.keep(std::string(one_mib, 'k'), kept.current_page_load(), start).value());
  }
  ASSERT_FALSE(kept.keep("x", kept.current_page_load(), start).has_value());

  const std::string unread = tokens.back();
  EXPECT_TRUE(kept.release(unread));
  EXPECT_EQ(piece_text(kept.take_piece(unread, start)), "none") << "a released token is not found";
  EXPECT_FALSE(kept.release(unread)) << "released once only";
  EXPECT_TRUE(kept.keep(std::string(one_mib, 'n'), kept.current_page_load(), start).has_value())
      << "its bytes counted out at once";
  EXPECT_FALSE(kept.keep("x", kept.current_page_load(), start).has_value());

  const std::string half_read = tokens.front();
  EXPECT_EQ(piece_text(kept.take_piece(half_read, start)), std::string(answer_piece_size, 'k'));
  EXPECT_TRUE(kept.release(half_read));
  EXPECT_EQ(piece_text(kept.take_piece(half_read, start)), "none");
  EXPECT_TRUE(kept.keep(std::string(one_mib, 'h'), kept.current_page_load(), start).has_value())
      << "the read part counted out too";

  EXPECT_FALSE(kept.release("unknown"));
  EXPECT_FALSE(kept.release(""));
  EXPECT_EQ(piece_text(kept.take_piece(tokens[1], start)), std::string(answer_piece_size, 'k')) << "others kept";
}

TEST(KeptAnswers, AnAnswerLivesALifetimeFromItsLastPieceRead) {
  KeptAnswers kept;
  const KeptAnswers::Time start{};
  const std::string read_slowly =
      kept.keep(std::string(3 * answer_piece_size, 'r'), kept.current_page_load(), start).value();
  const std::string never_read = kept.keep("[1]", kept.current_page_load(), start).value();

  kept.release_idle(start + answer_idle_lifetime - 1s);
  EXPECT_EQ(piece_text(kept.take_piece(read_slowly, start + answer_idle_lifetime - 1s)),
            std::string(answer_piece_size, 'r'));

  kept.release_idle(start + answer_idle_lifetime);
  EXPECT_EQ(piece_text(kept.take_piece(never_read, start + answer_idle_lifetime)), "none") << "unread for a lifetime";

  // Read last a second before its lifetime since the hand-off: the count starts again there.
  const auto last_read = start + answer_idle_lifetime - 1s;
  kept.release_idle(last_read + answer_idle_lifetime - 1s);
  EXPECT_EQ(piece_text(kept.take_piece(read_slowly, last_read + answer_idle_lifetime - 1s)),
            std::string(answer_piece_size, 'r'));

  const auto read_again = last_read + answer_idle_lifetime - 1s;
  kept.release_idle(read_again + answer_idle_lifetime);
  EXPECT_EQ(piece_text(kept.take_piece(read_slowly, read_again + answer_idle_lifetime)), "none");
  EXPECT_TRUE(kept.keep(std::string(kept_answers_limit, 'y'), kept.current_page_load(), read_again).has_value())
      << "released answers hold nothing";
}

// A reload while large answers are on their way: those the gone page asked for are let go when the
// new load begins, and those that come after are not kept, so the new page's reads find all the room.
TEST(KeptAnswers, AnswersOfAPageLoadThatIsGoneHoldNoRoom) {
  KeptAnswers kept;
  const KeptAnswers::Time start{};
  constexpr std::size_t reads = 8;
  const auto large_read = [] { return std::string(8 * one_mib, 'r'); };
  static_assert(reads * 8 * one_mib == kept_answers_limit);
  const PageLoad gone = kept.current_page_load();
  const std::string kept_before = kept.keep(large_read(), gone, start).value();

  kept.begin_page_load();
  ASSERT_NE(kept.current_page_load(), gone);
  EXPECT_EQ(piece_text(kept.take_piece(kept_before, start)), "none") << "let go with its page load";
  for (std::size_t read = 1; read < reads; ++read) {
    const auto late = kept.keep(large_read(), gone, start);
    ASSERT_FALSE(late.has_value()) << read;
    EXPECT_EQ(late.error(), page_load_gone_text);
  }
  EXPECT_EQ(kept.held(), 0u);
  for (std::size_t read = 0; read < reads; ++read) {
    EXPECT_TRUE(kept.keep(large_read(), kept.current_page_load(), start).has_value()) << "fresh read " << read;
  }
}

}  // namespace
}  // namespace corvala::host

#include <gtest/gtest.h>

#include "MemoryAttemptLimiter.h"
#include "TestSupport.h"

namespace ranking {
namespace {

constexpr std::size_t LIMIT = MemoryAttemptLimiter::MAX_WRONG_ATTEMPTS;

class MemoryAttemptLimiterTest : public ::testing::Test {
 protected:
  void failTimes(const std::string& account, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
      ASSERT_TRUE(limiter.reserve(account)) << "attempt " << i + 1;
      limiter.settle(account, true);
    }
  }

  test::ManualClock clock;
  MemoryAttemptLimiter limiter{clock.reader()};
};

TEST_F(MemoryAttemptLimiterTest, WrongPasswordsUseUpTheBudgetForOneWindow) {
  failTimes("a@b.co", LIMIT);
  EXPECT_FALSE(limiter.reserve("a@b.co"));
  EXPECT_TRUE(limiter.reserve("other@b.co")) << "accounts have budgets of their own";
  limiter.settle("other@b.co", false);

  clock.advance(MemoryAttemptLimiter::WINDOW - std::chrono::seconds(1));
  EXPECT_FALSE(limiter.reserve("a@b.co"));
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(limiter.reserve("a@b.co"));
}

TEST_F(MemoryAttemptLimiterTest, TheWindowSlides) {
  failTimes("a@b.co", LIMIT / 2);
  clock.advance(std::chrono::seconds(30));
  failTimes("a@b.co", LIMIT - LIMIT / 2);
  EXPECT_FALSE(limiter.reserve("a@b.co"));
  clock.advance(std::chrono::seconds(30));  // the first half is a window old now
  failTimes("a@b.co", LIMIT / 2);
  EXPECT_FALSE(limiter.reserve("a@b.co"));
}

TEST_F(MemoryAttemptLimiterTest, RightPasswordsCostNothingAfterwards) {
  for (std::size_t i = 0; i < 3 * LIMIT; ++i) {
    ASSERT_TRUE(limiter.reserve("a@b.co"));
    limiter.settle("a@b.co", false);
  }
}

TEST_F(MemoryAttemptLimiterTest, ChecksUnderWayCountAgainstTheBudget) {
  for (std::size_t i = 0; i < LIMIT; ++i) ASSERT_TRUE(limiter.reserve("a@b.co"));
  EXPECT_FALSE(limiter.reserve("a@b.co")) << "parallel guesses must not outrun the limit";
  limiter.settle("a@b.co", false);
  EXPECT_TRUE(limiter.reserve("a@b.co"));
}

}  // namespace
}  // namespace ranking

/*
 * Exercises AttemptLimiter through pairs of reserve() and settle(): a granted reserve() holds a
 * place in the budget, settle() with true turns it into a wrong attempt, and with false gives it
 * back. The tests advance the rig's clock instead of sleeping, which lets them probe the edges of
 * the window to the second. Some open a second RankingBackend on the same database and clock to
 * act as another server instance. The suite runs on SQLite and on PostgreSQL.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"

namespace ranking {
namespace {

// The budget of wrong attempts that the tests without limits of their own run into.
constexpr std::size_t LIMIT = AttemptLimiter::MAX_WRONG_ATTEMPTS;
const std::string SOURCE = "198.51.100.7";

class AttemptLimiterTest : public test::BackendTest {
 protected:
  AttemptLimiter& limiter() { return rig->backend.limiter(); }

  // Takes the limiter as a parameter so that a second instance or one with other limits can be
  // used. A failed ASSERT_TRUE leaves only this helper; the calling test carries on.
  static void failTimes(AttemptLimiter& limiter, const std::string& account, std::size_t times,
                        const std::string& source = SOURCE) {
    for (std::size_t i = 0; i < times; ++i) {
      ASSERT_TRUE(limiter.reserve(account, source)) << "attempt " << i + 1;
      limiter.settle(account, source, true);
    }
  }
  void failTimes(const std::string& account, std::size_t times) { failTimes(limiter(), account, times); }

  // The count comes back as text, which is why the tests compare it with "0" and "6".
  std::string attemptRows() { return rig->database.scalar("SELECT COUNT(*) FROM login_attempts"); }
};

TEST_P(AttemptLimiterTest, WrongPasswordsUseUpTheBudgetForOneWindow) {
  failTimes("a@b.co", LIMIT);
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE));
  EXPECT_TRUE(limiter().reserve("other@b.co", SOURCE)) << "accounts have budgets of their own";
  limiter().settle("other@b.co", SOURCE, false);

  // Pins the edge of the window: one second short of it the attempts still count, and at exactly
  // WINDOW they no longer do.
  rig->clock.advance(AttemptLimiter::WINDOW - std::chrono::seconds(1));
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE));
  rig->clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(limiter().reserve("a@b.co", SOURCE));
}

TEST_P(AttemptLimiterTest, TheWindowSlides) {
  failTimes("a@b.co", LIMIT / 2);
  rig->clock.advance(std::chrono::seconds(30));
  // The two parts add up to LIMIT for odd values too: a limit of 5 would give 2 and then 3.
  failTimes("a@b.co", LIMIT - LIMIT / 2);
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE));
  rig->clock.advance(std::chrono::seconds(30));  // the first half is a window old now
  // Only the older part has expired, so exactly LIMIT / 2 places are free again. Filling them
  // makes the next reserve fail, whereas a window that reset as a whole would still have room.
  failTimes("a@b.co", LIMIT / 2);
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE));
}

TEST_P(AttemptLimiterTest, RightPasswordsCostNothingAfterwards) {
  // Three times the limit, so a right password that left even a single lasting charge against the
  // account would make a reserve fail on the way.
  for (std::size_t i = 0; i < 3 * LIMIT; ++i) {
    ASSERT_TRUE(limiter().reserve("a@b.co", SOURCE));
    limiter().settle("a@b.co", SOURCE, false);
  }
  EXPECT_EQ(attemptRows(), "0");
}

TEST_P(AttemptLimiterTest, ChecksUnderWayCountAgainstTheBudget) {
  // None of these is settled, so the budget is taken up by open checks alone.
  for (std::size_t i = 0; i < LIMIT; ++i) ASSERT_TRUE(limiter().reserve("a@b.co", SOURCE));
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE)) << "parallel guesses must not outrun the limit";
  // Closing one check as right frees one place, which the next reserve takes.
  limiter().settle("a@b.co", SOURCE, false);
  EXPECT_TRUE(limiter().reserve("a@b.co", SOURCE));
}

TEST_P(AttemptLimiterTest, ChecksLeftOpenByAStoppedInstanceExpireWithTheWindow) {
  {
    // This backend is destroyed at the end of the block with its checks unsettled. The
    // reservations have to outlive it in the database, and only the passing of the window can
    // release them.
    RankingBackend stopped(rig->database.location(), rig->clock.reader());
    for (std::size_t i = 0; i < LIMIT; ++i) ASSERT_TRUE(stopped.limiter().reserve("a@b.co", SOURCE));
  }
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE));
  rig->clock.advance(AttemptLimiter::WINDOW);
  EXPECT_TRUE(limiter().reserve("a@b.co", SOURCE));
}

TEST_P(AttemptLimiterTest, InstancesOnOneDatabaseShareTheBudget) {
  RankingBackend other(rig->database.location(), rig->clock.reader());
  failTimes("a@b.co", LIMIT / 2);
  // Each instance sees only its own share of the attempts, so both refusals below depend on counts
  // read from the shared database.
  failTimes(other.limiter(), "a@b.co", LIMIT - LIMIT / 2);
  EXPECT_FALSE(limiter().reserve("a@b.co", SOURCE));
  EXPECT_FALSE(other.limiter().reserve("a@b.co", SOURCE));
}

TEST_P(AttemptLimiterTest, ParallelGuessesFromManyThreadsStopAtTheLimit) {
  RankingBackend other(rig->database.location(), rig->clock.reader());
  static constexpr int THREADS = 8;
  static constexpr std::size_t TRIES_EACH = LIMIT;
  std::atomic<std::size_t> granted{0};
  {
    std::vector<std::jthread> guessers;
    for (int thread = 0; thread < THREADS; ++thread) {
      // Even threads use the fixture's backend and odd ones the second, so a lock inside one
      // instance would not be enough to hold the limit.
      AttemptLimiter* limiter = thread % 2 == 0 ? &this->limiter() : &other.limiter();
      guessers.emplace_back([limiter, &granted] {
        for (std::size_t i = 0; i < TRIES_EACH; ++i) {
          // A refused try is skipped without settle(), since it holds no place. Granted ones are
          // settled as wrong and never free theirs, so 8 * LIMIT tries must yield LIMIT grants.
          if (!limiter->reserve("a@b.co", SOURCE)) continue;
          ++granted;
          limiter->settle("a@b.co", SOURCE, true);
        }
      });
    }
  }
  // The jthreads joined when the block above ended, so the count is final here.
  EXPECT_EQ(granted.load(), LIMIT);
}

TEST_P(AttemptLimiterTest, ExpiredRowsAreSweptOut) {
  // Three accounts with two wrong attempts each make the six rows expected below.
  for (const char* account : {"a@b.co", "c@d.co", "e@f.co"}) failTimes(account, 2);
  EXPECT_EQ(attemptRows(), "6");
  rig->clock.advance(AttemptLimiter::WINDOW);
  // A fourth account makes this call, so the expired rows of the other three must go without those
  // accounts being tried again.
  ASSERT_TRUE(limiter().reserve("g@h.co", SOURCE));
  limiter().settle("g@h.co", SOURCE, false);
  EXPECT_EQ(attemptRows(), "0") << "accounts never tried again leave nothing behind";
}

TEST_P(AttemptLimiterTest, EachBoundCountsItsOwnKindAndLiftsAfterAWindow) {
  // The bounds are small so that a few calls reach each one. A rig of its own carries them, as the
  // other tests count up to LIMIT.
  AttemptLimits limits;
  limits.sourceChecks = 4;
  limits.sourceWrong = 3;
  limits.sourceNewAccounts = 2;
  limits.accountSourceWrong = 2;
  limits.accountWrong = 3;
  test::ServiceRig bounded(GetParam(), limits);
  AttemptLimiter& limited = bounded.backend.limiter();

  // Right passwords from one source still count as checks.
  for (int i = 0; i < 4; ++i) {
    // Each check uses a different account, so the refusal that follows can only come from what the
    // source has used up.
    ASSERT_TRUE(limited.reserve("c" + std::to_string(i) + "@b.co", "192.0.2.1")) << i;
    limited.settle("c" + std::to_string(i) + "@b.co", "192.0.2.1", false);
  }
  EXPECT_FALSE(limited.reserve("c9@b.co", "192.0.2.1")) << "checks per source";
  EXPECT_TRUE(limited.reserve("c9@b.co", "192.0.2.2")) << "another source has its own budget";
  limited.settle("c9@b.co", "192.0.2.2", false);

  // Wrong passwords per account and source, then per source over accounts.
  failTimes(limited, "w1@b.co", 2, "192.0.2.3");
  EXPECT_FALSE(limited.reserve("w1@b.co", "192.0.2.3")) << "one account from one source";
  // Two wrong attempts on w1 and one on w2 reach the source's bound of 3, so w3 is refused
  // although it has no attempts of its own.
  failTimes(limited, "w2@b.co", 1, "192.0.2.3");
  EXPECT_FALSE(limited.reserve("w3@b.co", "192.0.2.3")) << "wrong passwords per source";

  // Over all sources, sources the account is known from are exempt.
  limited.knownFrom("owner@b.co", "192.0.2.50");
  // One wrong attempt from each of three sources reaches accountWrong = 3 while each source stays
  // below its own bounds of 2 and 3.
  failTimes(limited, "owner@b.co", 1, "192.0.2.10");
  failTimes(limited, "owner@b.co", 1, "192.0.2.11");
  failTimes(limited, "owner@b.co", 1, "192.0.2.12");
  EXPECT_FALSE(limited.reserve("owner@b.co", "192.0.2.13")) << "a source the account was never used from";
  EXPECT_TRUE(limited.reserve("owner@b.co", "192.0.2.50")) << "the owner's source";
  limited.settle("owner@b.co", "192.0.2.50", false);

  // Admission counts at once, with no settle() to follow.
  EXPECT_TRUE(limited.admitNewAccount("192.0.2.60"));
  EXPECT_TRUE(limited.admitNewAccount("192.0.2.60"));
  EXPECT_FALSE(limited.admitNewAccount("192.0.2.60")) << "new accounts per source";
  EXPECT_TRUE(limited.admitNewAccount("192.0.2.61"));

  bounded.clock.advance(AttemptLimiter::WINDOW);
  EXPECT_TRUE(limited.admitNewAccount("192.0.2.60"));
  EXPECT_TRUE(limited.reserve("c9@b.co", "192.0.2.1"));
  limited.settle("c9@b.co", "192.0.2.1", false);
  // The source that was refused for this account before is admitted now, because the account's
  // three wrong attempts have expired.
  EXPECT_TRUE(limited.reserve("owner@b.co", "192.0.2.13"));
  limited.settle("owner@b.co", "192.0.2.13", false);
}

INSTANTIATE_TEST_SUITE_P(Backends, AttemptLimiterTest,
                         ::testing::Values(test::Backend::SQLITE, test::Backend::POSTGRES), test::backendName);

}  // namespace
}  // namespace ranking

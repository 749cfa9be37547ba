/*
 * Checks how a run enters the four-entry score table, what an index past the table gives, and how
 * a score's date is set and printed. The insertion test fills a new GameData by hand with entries
 * marked OLD_RUN, offers one marked NEW_RUN through setScore, then compares the scores, the place
 * of the mark and the rankingSended flag. The date tests work on a bare Score and touch no store.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "GameData/StoreTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned OLD_RUN = 1;  // charId marking the entries already in the table
constexpr unsigned NEW_RUN = 3;  // charId marking the offered run

struct Offer {
  const char* name;
  std::vector<unsigned> table;  // scores before, best first
  unsigned offered;
  bool entered;
  std::vector<unsigned> after;  // scores after
  int newPlace;                 // where the offered record sits afterwards, -1 when it did not enter
  bool rankingSendedAfter;      // the flag was set before the offer
};

class ScoreTableTest : public store_test::StoreTest {};

TEST_F(ScoreTableTest, SetScoreInsertsBelowEqualsAndClearsTheSentFlagOnlyForANewBest) {
  const std::vector<Offer> offers = {
      {"into an empty table", {0, 0, 0, 0}, 100, true, {100, 0, 0, 0}, 0, false},
      {"new best", {500, 300, 200, 100}, 600, true, {600, 500, 300, 200}, 0, false},
      {"equal to the best goes second", {500, 300, 200, 100}, 500, true, {500, 500, 300, 200}, 1, true},
      {"third place", {500, 300, 200, 100}, 250, true, {500, 300, 250, 200}, 2, true},
      {"last place", {500, 300, 200, 100}, 150, true, {500, 300, 200, 150}, 3, true},
      {"equal to the last does not enter", {500, 300, 200, 100}, 100, false, {500, 300, 200, 100}, -1, true},
      {"below every entry", {500, 300, 200, 100}, 50, false, {500, 300, 200, 100}, -1, true},
      {"zero points never enter", {0, 0, 0, 0}, 0, false, {0, 0, 0, 0}, -1, true},
  };
  for (const Offer& offer : offers) {
    SCOPED_TRACE(offer.name);
    // A new directory and GameData per row keep the table left by one offer out of the next.
    testing_support::TempDir launchDir;
    GameData data(launchDir.path(), credentials);
    for (unsigned i = 0; i < 4; ++i) {
      data.getScoreVet()[i].score = offer.table[i];
      data.getScoreVet()[i].charId = OLD_RUN;
    }
    // Raised before the offer, so a false afterwards comes from setScore. Offering 600 over a best
    // of 500 clears it, offering 500 does not.
    data.rankingSended = true;
    Score run;
    run.score = offer.offered;
    run.charId = NEW_RUN;
    run.petLvl = 2;

    EXPECT_EQ(data.setScore(run), offer.entered);
    ASSERT_EQ(data.getScoreVet().size(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
      EXPECT_EQ(data.getScoreVet()[i].score, offer.after[i]) << "entry " << i;
      // The mark settles ties that scores cannot: after 500 is offered to a table led by 500, both
      // orders read {500, 500, ...}, but NEW_RUN must sit at entry 1.
      EXPECT_EQ(data.getScoreVet()[i].charId, static_cast<int>(i) == offer.newPlace ? NEW_RUN : OLD_RUN) << "entry " << i;
    }
    if (offer.newPlace >= 0) {
      EXPECT_EQ(data.getScoreVet()[offer.newPlace].petLvl, 2u) << "the offered record itself is kept";
    }
    EXPECT_EQ(data.rankingSended, offer.rankingSendedAfter);
  }
}

TEST_F(ScoreTableTest, GetScoreGivesTheFirstEntryForAnIndexPastTheTable) {
  GameData data(dir.path(), credentials);
  // UINT_MAX is what -1 becomes when passed as unsigned. Addresses are compared, so getScore must
  // return the table's own entry and not a copy.
  const std::vector<std::pair<unsigned, unsigned>> indexToEntry = {{0, 0}, {1, 1}, {2, 2}, {3, 3},
                                                                   {4, 0}, {5, 0}, {UINT_MAX, 0}};
  for (const auto& [index, entry] : indexToEntry)
    EXPECT_EQ(&data.getScore(index), &data.getScoreVet()[entry]) << "index " << index;
}

TEST(ScoreDateTest, DatesReadDayMonthYearWithLeadingZeros) {
  // 5 January shows both a swapped day and month and a lost zero.
  const std::vector<std::pair<std::chrono::year_month_day, std::string>> dates = {
      {2024y / std::chrono::January / 5d, "05/01/2024"},
      {2023y / std::chrono::December / 31d, "31/12/2023"},
      {2025y / std::chrono::October / 9d, "09/10/2025"},
  };
  for (const auto& [date, shown] : dates) {
    Score entry;
    entry.setDate(date);
    EXPECT_EQ(entry.getFormatedDate(), shown);
  }
}

TEST(ScoreDateTest, NewEntryIsDatedTodayInLocalTime) {
  auto today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%d/%m/%Y", &local);
    return std::string(buffer);
  };
  // Today is read on both sides of the construction, so the test still passes when midnight falls
  // in between.
  const std::string before = today();
  Score entry;
  const std::string after = today();
  EXPECT_TRUE(entry.getFormatedDate() == before || entry.getFormatedDate() == after) << entry.getFormatedDate();
}

}  // namespace

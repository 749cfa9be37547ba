/*
 * Checks that a board survives the way through CSV and back. imported() parses the whole text
 * before the store sees a row, exported() writes the store out again, and the tests mostly compare
 * the two texts byte by byte. That works because an export lists accounts by falling score, with
 * equal scores in the order they arrived. The first test passes one board through three databases
 * of two kinds; the others run per backend on the fixture's rig and cover merging, refusals and
 * lenient input.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "BoardCsv.h"
#include "TestSupport.h"

namespace ranking {
namespace {

using test::Backend;

// Two different hashes let the merge test tell which of two competing rows an account's hash came
// from.
constexpr const char* HASH_A = "$argon2id$v=19$m=65536,t=2,p=1$YWFhYWFhYWE$aGFzaGE";
constexpr const char* HASH_B = "$argon2id$v=19$m=65536,t=2,p=1$YmJiYmJiYmI$aGFzaGI";

// The hashes hold commas, so a file quotes them.
const std::string QA = std::string("\"") + HASH_A + "\"";
const std::string QB = std::string("\"") + HASH_B + "\"";

// Ends in CRLF as the export does; the test for plain line feeds builds its own header line.
std::string header() { return std::string(BoardCsv::HEADER) + "\r\n"; }

// A board with ties, a nick that needs quoting and every field away from its default.
std::string sampleBoard() {
  // The rows must already be in export order, because the first test expects exactly this text
  // back. The three rows with 500 points follow neither nick nor time, so sorting ties by either
  // would change the output. The last row has score 0 and the first second of Unix time.
  return header() +
         "top@example.com,Topper,900,3,4,0,2,ios,2026-12-24T23:11:13Z,\"" + HASH_A + "\"\r\n"
         "first.tie@example.com,\"Say \"\"Hi\"\"\",500,1,0,0,0,android,2026-01-02T03:04:05Z,\"" + HASH_B + "\"\r\n"
         "second.tie@example.com,Zoë Ünï,500,2,1,0,1,web,2025-06-30T12:00:00Z,\"" + HASH_A + "\"\r\n"
         "third.tie@example.com,Aardvark,500,0,0,0,0,android,2026-12-24T00:00:00Z,\"" + HASH_B + "\"\r\n"
         "last@example.com,Lastly,0,0,0,0,0,pc,1970-01-01T00:00:00Z,\"" + HASH_A + "\"\r\n";
}

std::string exported(RankingStore& store) {
  std::ostringstream out;
  // Writes to memory, so the tests compare the exact bytes, line ends included.
  BoardCsv::write(store, out);
  return out.str();
}

std::uint64_t imported(RankingStore& store, const std::string& csv) {
  std::istringstream in(csv);
  // read() finishes before importAccounts() is called, so a RefusedRow leaves the store untouched.
  // The result is the number of rows taken, which a merge can make smaller than the number of rows
  // read.
  return store.importAccounts(BoardCsv::read(in));
}

// The whole board: a fresh backend of the kind (its index built from the database) and the
// store alone.
RankingBackend openedAgain(const test::TestDatabase& database) {
  return RankingBackend(database.location(), AttemptLimiter::systemTime, AttemptLimits{}, database.indexSettings());
}

TEST(BoardTransferTest, ExportImportExportGivesTheSameBytesAcrossSqliteAndPostgres) {
  // GTEST_SKIP leaves the test at once and reports the reason, so a machine without PostgreSQL
  // shows a skip and not a failure.
  if (const auto reason = test::unavailable(Backend::POSTGRES)) GTEST_SKIP() << *reason;
  // Three separate databases, so each import starts from an empty board and cannot lean on rows
  // from an earlier step.
  test::TestDatabase sqlite(Backend::SQLITE), postgres(Backend::POSTGRES), sqliteAgain(Backend::SQLITE);
  RankingBackend first(sqlite.location());
  EXPECT_EQ(imported(first.store(), sampleBoard()), 5u);
  const std::string once = exported(first.store());
  EXPECT_EQ(once, sampleBoard()) << "export writes what the import read, in board order";

  RankingBackend second(postgres.location());
  imported(second.store(), once);
  const std::string twice = exported(second.store());
  // Both sides are exports, one from each kind of database, so a difference in text encoding, time
  // or tie order between the two would show here.
  EXPECT_EQ(twice, once);

  RankingBackend third(sqliteAgain.location());
  imported(third.store(), twice);
  EXPECT_EQ(exported(third.store()), once);

  // The ties keep the file's order on the live board too, and the hash still checks a password.
  const Board board = third.store().board(10, "");
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(board.top.size(), 5u);
  EXPECT_EQ(board.top[1].nick, "Say \"Hi\"");
  EXPECT_EQ(board.top[2].nick, "Zoë Ünï");
  EXPECT_EQ(board.top[3].nick, "Aardvark");
  EXPECT_EQ(third.store().findPasswordHash("second.tie@example.com"), std::string(HASH_A));
}

// Adds nothing to the base; the separate name lets the suite be instantiated with its own set of
// backends.
class BoardImportTest : public test::BackendTest {};

TEST_P(BoardImportTest, MergeKeepsTheHigherScoreWholeAndOnAnEqualScoreTheRowAlreadyThere) {
  // The starting board: Anna with 100 points and Bert with 200, both with the first hash.
  imported(rig->store(), header() +
                             "a@example.com,Anna,100,1,1,0,0,android,2026-01-01T00:00:00Z," + QA + "\r\n"
                             "b@example.com,Bert,200,1,1,0,0,android,2026-01-01T00:00:00Z," + QA + "\r\n");
  const std::uint64_t taken =
      imported(rig->store(), header() +
                                 "a@example.com,Annie,150,2,3,0,4,ios,2026-02-02T00:00:00Z," + QB + "\r\n"
                                 "b@example.com,Bertie,200,3,3,0,0,ios,2026-02-02T00:00:00Z," + QB + "\r\n"
                                 "c@example.com,Cleo,200,0,0,0,0,web,2026-02-02T00:00:00Z," + QB + "\r\n");
  // Anna's 150 beats 100 and replaces the row, Bert's 200 only equals 200 and leaves it alone, and
  // Cleo is new: two of three rows count.
  EXPECT_EQ(taken, 2u) << "a replaced, c added, b kept";
  // The winning row comes over whole, nick, platform, time and hash included, with no mixing of
  // fields. Cleo ties with Bert at 200 and ranks behind him because his row was there first.
  EXPECT_EQ(exported(rig->store()),
            header() + "b@example.com,Bert,200,1,1,0,0,android,2026-01-01T00:00:00Z,\"" + HASH_A + "\"\r\n" +
                "c@example.com,Cleo,200,0,0,0,0,web,2026-02-02T00:00:00Z,\"" + HASH_B + "\"\r\n" +
                "a@example.com,Annie,150,2,3,0,4,ios,2026-02-02T00:00:00Z,\"" + HASH_B + "\"\r\n");
  // The live board (its index included) shows the merge at once and after a restart.
  const auto top = rig->store().board(10, "").top;
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[2].nick, "Annie");
  EXPECT_EQ(top[2].hero, 2u);
  RankingBackend restarted = openedAgain(rig->database);
  // The reopened backend builds its index from the database, so Cleo in second place shows that
  // the order of the tie is stored and not just held in memory.
  EXPECT_EQ(restarted.store().board(10, "").top[1].nick, "Cleo");
  EXPECT_EQ(rig->store().findPasswordHash("a@example.com"), std::string(HASH_B));
}

TEST_P(BoardImportTest, ABadRowIsRefusedWithItsLineAndNothingIsImported) {
  imported(rig->store(), header() + "kept@example.com,Kept,10,0,0,0,0,android,2026-01-01T00:00:00Z," + QA + "\r\n");
  // A copy of the stored content, compared after all the cases, so even a change that the board
  // does not show would be noticed.
  const std::string before = rig->database.storedBytes();
  const std::string good = "new@example.com,Newbie,20,0,0,0,0,android,2026-01-01T00:00:00Z," + QA + "\r\n";
  struct Case {
    std::string badRow;
    const char* why;
  };
  const Case cases[] = {
      {"not-an-address,Nick,1,0,0,0,0,android,2026-01-01T00:00:00Z," + QA, "email"},
      {"x@example.com,No,1,0,0,0,0,android,2026-01-01T00:00:00Z," + QA, "nick"},
      {"x@example.com,Nick,1000000001,0,0,0,0,android,2026-01-01T00:00:00Z," + QA, "score"},
      {"x@example.com,Nick,-1,0,0,0,0,android,2026-01-01T00:00:00Z," + QA, "score"},
      {"x@example.com,Nick,1,4,0,0,0,android,2026-01-01T00:00:00Z," + QA, "hero"},
      {"x@example.com,Nick,1,0,5,0,0,android,2026-01-01T00:00:00Z," + QA, "level"},
      {"x@example.com,Nick,1,0,0,1,0,android,2026-01-01T00:00:00Z," + QA, "pet"},
      {"x@example.com,Nick,1,0,0,0,0,and roid,2026-01-01T00:00:00Z," + QA, "platform"},
      {"x@example.com,Nick,1,0,0,0,0,android,2026-02-30T00:00:00Z," + QA, "reached"},
      {"x@example.com,Nick,1,0,0,0,0,android,2026-01-01 00:00:00," + QA, "reached"},
      {"x@example.com,Nick,1,0,0,0,0,android,2026-01-01T00:00:00Z,hunter2", "hash"},
      {"x@example.com,Nick,1,0,0,0,0,android,2026-01-01T00:00:00Z", "fields"},
      {"x@example.com,\"Nick,1,0,0,0,0,android,2026-01-01T00:00:00Z," + QA, "quote"},
      {"NEW@example.com,Again,5,0,0,0,0,android,2026-01-01T00:00:00Z," + QA, "line 2 again"},
  };
  for (const Case& c : cases) {
    std::istringstream in(header() + good + c.badRow + "\r\n" + good);
    try {
      rig->store().importAccounts(BoardCsv::read(in));
      // Without this a case that throws nothing would pass unnoticed.
      ADD_FAILURE() << "taken: " << c.badRow;
    } catch (const BoardCsv::RefusedRow& refused) {
      EXPECT_EQ(refused.line, 3u) << c.badRow;
      EXPECT_NE(std::string(refused.what()).find(c.why), std::string::npos) << refused.what();
      // One case has a readable password in the hash field, and its refusal must name the field
      // without quoting the content.
      EXPECT_EQ(std::string(refused.what()).find("hunter2"), std::string::npos) << "a refusal never shows a value";
    }
  }
  // Too few columns in the header must be refused before any row is looked at by column.
  std::istringstream wrongHeader("email,nick,score\r\n" + good);
  EXPECT_THROW(BoardCsv::read(wrongHeader), BoardCsv::RefusedRow);
  // Covers all the cases above at once: if one of them had written anything, the stored content
  // would differ.
  EXPECT_EQ(rig->database.storedBytes(), before);
  EXPECT_EQ(rig->store().board(10, "").top.size(), 1u);
}

TEST_P(BoardImportTest, ImportAcceptsLineFeedsAFractionOfASecondAndCanonicalisesAddresses) {
  // The fraction is cut off, not rounded: 13.987 seconds come back as 13. The line feeds return as
  // CRLF and the address in lower case.
  imported(rig->store(), std::string(BoardCsv::HEADER) + "\n" +
                             "Mixed.Case@Example.COM,Mixed,7,0,0,0,0,android,2026-12-24T23:11:13.987Z," + QA +
                             "\n");
  EXPECT_EQ(exported(rig->store()),
            header() + "mixed.case@example.com,Mixed,7,0,0,0,0,android,2026-12-24T23:11:13Z,\"" + HASH_A + "\"\r\n");
  // The account must be found under the canonical address, the form under which it was stored.
  EXPECT_TRUE(rig->store().findPasswordHash("mixed.case@example.com"));
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardImportTest, test::allBackends(), test::backendName);

}  // namespace
}  // namespace ranking

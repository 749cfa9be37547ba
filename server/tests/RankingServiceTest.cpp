/*
 * Checks how the ranking service answers sends and fetches by handing form fields to answer()
 * directly, without HTTP. The service tests run once per backend, on a rig that holds the service,
 * its store, the hasher and a clock the tests can move, and most compare the board, written as
 * rows of nick, score, hero and rank. Two wrapper stores can stand between a service and the rig's
 * store, one to count calls and one to slip in a rival's save at the critical moment. The last
 * tests exercise the password hasher alone.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>

#include "FieldRules.h"
#include "TestSupport.h"

namespace ranking {
namespace {

using test::rowsOf;
using test::sendFields;
using test::ShownRow;

using Outcome = RankingReply::Outcome;

class RankingServiceTest : public test::BackendTest {
 protected:
  RankingReply send(const std::string& email, const std::string& password, const std::string& nick, unsigned score,
                    unsigned hero = 0) {
    return rig->service.answer(sendFields(email, password, nick, score, hero));
  }
  // A fetch that fails is reported here, so callers only compare rows. The checks are EXPECTs
  // because ASSERT cannot be used in a function that returns a value. An empty viewer asks for the
  // board without an own row.
  std::vector<ShownRow> board(const std::string& viewer = "") {
    const RankingReply reply = rig->service.answer(test::fetchFields(viewer));
    EXPECT_EQ(reply.outcome, Outcome::ACCEPTED);
    EXPECT_EQ(test::fieldOf(reply.fields, "success"), "true");
    return rowsOf(reply.fields);
  }
  // Puts an account straight into the store, skipping the password hashing for speed.
  void seed(const std::string& nick, unsigned score, unsigned hero = 0) {
    const ScoreRecord record{FieldRules::canonicalEmail(nick + "@example.com"), nick, score, hero, 0, 0, 0, "android"};
    ASSERT_EQ(rig->store().saveScore(record, "seeded-hash"), RankingStore::SaveResult::SAVED);
  }
};

TEST_P(RankingServiceTest, FirstSendCreatesTheAccountAndItsRow) {
  const RankingReply reply = send("runner@example.com", "secret", "Runner", 4200, 2);
  EXPECT_EQ(reply.outcome, Outcome::ACCEPTED);
  EXPECT_EQ(reply.fields, (platform::FormFields{{"success", "true"}}));
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Runner", "4200", "2", "1"}}));
}

TEST_P(RankingServiceTest, KnownAccountKeepsTheHigherScoreWithItsHeroAndTakesTheNewNick) {
  send("runner@example.com", "secret", "Runner", 4200, 2);
  // The lower score is accepted, but only the nick is taken from it: 4200 stays together with hero
  // 2, not with the 3 sent here.
  EXPECT_EQ(send("runner@example.com", "secret", "Renamed", 100, 3).outcome, Outcome::ACCEPTED);
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Renamed", "4200", "2", "1"}}));
  EXPECT_EQ(send("runner@example.com", "secret", "Renamed", 5000, 1).outcome, Outcome::ACCEPTED);
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Renamed", "5000", "1", "1"}}));
}

TEST_P(RankingServiceTest, WrongPasswordChangesNothing) {
  send("runner@example.com", "secret", "Runner", 4200, 2);
  // The score is higher than the stored one, so it would show on the board if the refusal came too
  // late.
  const RankingReply reply = send("runner@example.com", "guess", "Thief", 9999, 1);
  EXPECT_EQ(reply.outcome, Outcome::PASSWORD_REFUSED);
  EXPECT_EQ(reply.fields, (platform::FormFields{{"success", "passFailed"}}));
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Runner", "4200", "2", "1"}}));
}

TEST_P(RankingServiceTest, AddressesDifferingInCaseAreOneAccount) {
  send("Runner@Example.com", "secret", "Runner", 10);
  // The wrong password tells the two cases apart: a separate account would have been created and
  // the send accepted.
  EXPECT_EQ(send("runner@EXAMPLE.COM", "other", "Other", 20).outcome, Outcome::PASSWORD_REFUSED);
  EXPECT_EQ(send("RUNNER@example.com", "secret", "Runner", 30).outcome, Outcome::ACCEPTED);
  EXPECT_EQ(board().size(), 1u);
}

TEST_P(RankingServiceTest, TheDatabaseHoldsOnlyAnArgon2idHashOfThePassword) {
  const std::string password = "Zebra-Quartz-7719";
  // The three sends take different paths: creating the account, updating it and being refused.
  // None of them may leave the password in the database.
  send("runner@example.com", password, "Runner", 10);
  send("runner@example.com", password, "Runner", 20);
  send("runner@example.com", "Wrong-" + password, "Runner", 30);

  const auto hash = rig->store().findPasswordHash("runner@example.com");
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u) << *hash;
  // Verified with libsodium itself rather than with the project's hasher; 0 means the password
  // matches.
  EXPECT_EQ(crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()), 0);

  const std::string stored = rig->database.storedBytes();
  ASSERT_NE(stored.find("runner@example.com"), std::string::npos) << "the scan must see the account's row";
  EXPECT_EQ(stored.find(password), std::string::npos);
  // A part of the password is searched as well, to catch one that was stored cut short.
  EXPECT_EQ(stored.find("Zebra-Quartz"), std::string::npos);
}

TEST_P(RankingServiceTest, BoardOrderIsScoreThenWhoReachedItFirst) {
  // Seeded out of score order, so the board cannot pass by showing the rows as they came in. Equal
  // scores still get different ranks: the two with 50 are 1 and 2.
  seed("Early50", 50, 1);
  seed("Low5", 5, 2);
  seed("Late50", 50, 3);
  seed("Mid20", 20, 0);
  seed("Zero", 0, 1);
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Early50", "50", "1", "1"},
                                            {"Late50", "50", "3", "2"},
                                            {"Mid20", "20", "0", "3"},
                                            {"Low5", "5", "2", "4"},
                                            {"Zero", "0", "1", "5"}}));
}

TEST_P(RankingServiceTest, TiesGoByWhenTheScoreWasReachedNotWhenTheAccountWasMade) {
  seed("Old", 10);
  seed("New", 30);
  seed("Old", 30);  // Old reaches 30 after New did
  // If the repeated score renewed the time, New would fall behind Old and the two rows would swap.
  seed("New", 30);  // sending the same score again does not make it newer
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"New", "30", "0", "1"}, {"Old", "30", "0", "2"}}));
}

class OwnRowTest : public RankingServiceTest {
 protected:
  // Fifteen players P01 (1500 points) to P15 (100 points).
  void SetUp() override {
    RankingServiceTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked here
    // before seed() uses the rig.
    if (IsSkipped()) return;
    // Player i gets 1600 - 100 * i points and hero i % 4, so P03 has 1300 points and hero 3. The
    // scores fall as i grows, which makes i the rank too.
    for (unsigned i = 1; i <= 15; ++i) seed((i < 10 ? "P0" : "P") + std::to_string(i), 1600 - 100 * i, i % 4);
  }
  // Builds the expected rows with the same formula as SetUp, so the two must be changed together.
  // The last row is P10 with 600 points, hero 2 and rank 10.
  static std::vector<ShownRow> topTen() {
    std::vector<ShownRow> rows;
    for (unsigned i = 1; i <= 10; ++i) {
      rows.push_back({(i < 10 ? "P0" : "P") + std::to_string(i), std::to_string(1600 - 100 * i),
                      std::to_string(i % 4), std::to_string(i)});
    }
    return rows;
  }
};

TEST_P(OwnRowTest, ViewerOutsideTheTopTenGetsTheirRowAppended) {
  auto expected = topTen();
  // From the formula: 1600 - 1300 = 300 points, hero 13 % 4 = 1. The rank is the true one, 13, not
  // the row's position, 11.
  expected.push_back({"P13", "300", "1", "13"});
  EXPECT_EQ(board("p13@example.com"), expected);
}

TEST_P(OwnRowTest, ViewerInsideTheTopTenOrUnknownGetsTheTopTenOnly) {
  // p10 is the edge case: the last row of the ten must not be appended a second time.
  for (const char* viewer : {"p03@example.com", "p10@example.com", "nobody@example.com", ""}) {
    EXPECT_EQ(board(viewer), topTen()) << viewer;
  }
}

TEST_P(OwnRowTest, ViewerTiedWithTheTenthButLaterIsEleventh) {
  // The newcomer comes in ahead of P11 with its 500 points, so the rank is 11 although the account
  // was made last.
  seed("Tied", 600);  // P10 holds 600 and got there first
  auto expected = topTen();
  expected.push_back({"Tied", "600", "0", "11"});
  EXPECT_EQ(board("tied@example.com"), expected);
}

TEST_P(RankingServiceTest, SmallAndEmptyBoards) {
  // An empty board still sends all its columns, each with an empty value, and rowsOf() is bypassed
  // to check the raw fields.
  EXPECT_EQ(rig->service.answer(test::fetchFields("")).fields,
            (platform::FormFields{
                {"success", "true"}, {"nick", ""}, {"score", ""}, {"character", ""}, {"ranking", ""}}));
  seed("Anna", 30, 1);
  seed("Bo B", 20);
  // The columns are joined by commas and belong together by position: the second entry of each
  // makes the row Bo B, 20, 0, 2.
  EXPECT_EQ(rig->service.answer(test::fetchFields("")).fields,
            (platform::FormFields{{"success", "true"},
                                  {"nick", "Anna,Bo B"},
                                  {"score", "30,20"},
                                  {"character", "1,0"},
                                  {"ranking", "1,2"}}));
}

TEST_P(RankingServiceTest, AttemptLimitStopsGuessingAndLiftsAfterAMinute) {
  send("runner@example.com", "secret", "Runner", 10);
  for (std::size_t i = 0; i < AttemptLimiter::MAX_WRONG_ATTEMPTS; ++i) {
    ASSERT_EQ(send("runner@example.com", "guess" + std::to_string(i), "Runner", 10).outcome,
              Outcome::PASSWORD_REFUSED);
  }
  const RankingReply blocked = send("runner@example.com", "secret", "Runner", 50);
  EXPECT_EQ(blocked.outcome, Outcome::TOO_MANY_ATTEMPTS) << "even the right password waits";
  const std::string success = test::fieldOf(blocked.fields, "success");
  // The answer must differ from both others, so a client can tell having to wait from a wrong
  // password.
  EXPECT_NE(success, "true");
  EXPECT_NE(success, "passFailed");
  // The limit concerns the one account; another address is still served meanwhile.
  EXPECT_EQ(send("other@example.com", "secret", "Other", 5).outcome, Outcome::ACCEPTED);
  // The blocked send carried 50, so a 10 here shows that nothing of it was stored.
  EXPECT_EQ(board()[0].score, "10");

  // Moves the rig's clock by exactly one window, so the test does not have to wait and also checks
  // the edge at which the limit lifts.
  rig->clock.advance(AttemptLimiter::WINDOW);
  EXPECT_EQ(send("runner@example.com", "secret", "Runner", 50).outcome, Outcome::ACCEPTED);
  EXPECT_EQ(board()[0].score, "50");
}

// Passes every call on to the real store and counts them.
class CountingStore final : public RankingStore {
 public:
  explicit CountingStore(RankingStore& wrapped) : inner(wrapped) {}
  std::optional<std::string> findPasswordHash(const std::string& email) override {
    ++calls;
    return inner.findPasswordHash(email);
  }
  using RankingStore::saveScore;
  // This override alone would hide the other saveScore overloads of the base class; the using line
  // above keeps them callable.
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) override {
    ++calls;
    return inner.saveScore(record, passwordHash, saved);
  }
  bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                           const std::string& newHash) override {
    return inner.replacePasswordHash(email, oldHash, newHash);
  }
  Board board(std::size_t topCount, const std::string& viewerEmail) override {
    ++calls;
    return inner.board(topCount, viewerEmail);
  }
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override {
    ++calls;
    inner.forEachAccount(visit);
  }
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override {
    ++calls;
    return inner.importAccounts(rows);
  }
  std::atomic<int> calls{0};

 private:
  // Only a reference is kept, so the wrapped store must outlive this object.
  RankingStore& inner;
};

TEST_P(RankingServiceTest, RefusedRequestsNeverReachTheStore) {
  CountingStore counting(rig->store());
  // A second service with the rig's hasher and limiter but the counting store, so that only its
  // own calls are counted.
  RankingService service(counting, rig->hasher, rig->backend.limiter());
  auto tooLongNick = sendFields("a@b.co", "secret", std::string(21, 'n'), 1);
  auto badScore = sendFields("a@b.co", "secret", "Nick", 1);
  // Relies on the score being the fifth field that sendFields() builds; if that order changes,
  // this case spoils another field.
  badScore[4].second = "1000000001";
  // A comma in a nick is refused because the board joins nicks with commas, and "Ni,ck" would
  // shift the columns. The list ends with an unknown type and a form without fields.
  const platform::FormFields refused[] = {
      tooLongNick, badScore, sendFields("a@b", "secret", "Nick", 1), sendFields("a@b.co", "ab", "Nick", 1),
      sendFields("a@b.co", "secret", "Ni,ck", 1), test::fetchFields("bad address"), {{"type", "dropTable"}}, {},
  };
  for (const auto& fields : refused) {
    const RankingReply reply = service.answer(fields);
    EXPECT_EQ(reply.outcome, Outcome::INVALID) << platform::FormCodec::encode(fields);
    EXPECT_EQ(reply.fields, (platform::FormFields{{"success", "invalid"}}));
  }
  EXPECT_EQ(counting.calls, 0);
  // Goes through the rig's own service, past the counter, and confirms that nothing was stored.
  EXPECT_EQ(board(), std::vector<ShownRow>{});
}

// Lets another player claim an address between the service's look-up and its save, the way two
// first sends for one address can meet.
class ClaimingStore final : public RankingStore {
 public:
  ClaimingStore(RankingStore& wrapped, std::string givenClaimerHash) : inner(wrapped), claimerHash(std::move(givenClaimerHash)) {}
  std::optional<std::string> findPasswordHash(const std::string& email) override {
    // The look-up is done before the rival's save and its result is returned unchanged, so the
    // service is told that the address is free when it no longer is. The flag limits this to the
    // first address not found.
    auto found = inner.findPasswordHash(email);
    if (!found && !claimed) {
      claimed = true;
      inner.saveScore({email, "Claimer", 1, 0, 0, 0, 0, "android"}, claimerHash);
    }
    return found;
  }
  using RankingStore::saveScore;
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) override {
    return inner.saveScore(record, passwordHash, saved);
  }
  bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                           const std::string& newHash) override {
    return inner.replacePasswordHash(email, oldHash, newHash);
  }
  Board board(std::size_t topCount, const std::string& viewerEmail) override {
    return inner.board(topCount, viewerEmail);
  }
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override { inner.forEachAccount(visit); }
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override { return inner.importAccounts(rows); }

 private:
  RankingStore& inner;
  std::string claimerHash;
  bool claimed = false;
};

TEST_P(RankingServiceTest, AnAddressClaimedDuringAFirstSendNeedsTheClaimersPassword) {
  // The rival gets a real hash, so that the service can check the late sender's password against
  // it.
  ClaimingStore claiming(rig->store(), rig->hasher.hash("claimers-secret"));
  RankingService service(claiming, rig->hasher, rig->backend.limiter());
  // The look-up finds no account, but by the time of the save the address belongs to Claimer. The
  // late password does not match the hash stored there, so the 900 points must not replace the
  // rival's single point.
  EXPECT_EQ(service.answer(sendFields("new@example.com", "late-secret", "Late", 900)).outcome,
            Outcome::PASSWORD_REFUSED);
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Claimer", "1", "0", "1"}}));
}

TEST_P(RankingServiceTest, AnAddressClaimedWithTheSamePasswordTakesTheSend) {
  ClaimingStore claiming(rig->store(), rig->hasher.hash("shared-secret"));
  RankingService service(claiming, rig->hasher, rig->backend.limiter());
  // The password fits the rival's hash, so the send counts as an update of that account: 900 beats
  // 1, the nick becomes Late and there is still one row.
  EXPECT_EQ(service.answer(sendFields("new@example.com", "shared-secret", "Late", 900)).outcome, Outcome::ACCEPTED);
  EXPECT_EQ(board(), (std::vector<ShownRow>{{"Late", "900", "0", "1"}}));
}

TEST_P(RankingServiceTest, NicksAndAddressesAreDataNotSql) {
  // The quote would end an SQL string literal if the nick were pasted into a statement; here it
  // has to come back unchanged.
  const std::string nick = "'); DROP--";
  EXPECT_EQ(send("o'brien@example.com", "secret", nick, 77).outcome, Outcome::ACCEPTED);
  EXPECT_EQ(board("o'brien@example.com"), (std::vector<ShownRow>{{nick, "77", "0", "1"}}));
}

TEST_P(RankingServiceTest, AHashFromOlderParametersStillVerifiesAndIsReplacedOnTheNextAcceptedSend) {
  PasswordHasher older(PasswordHasher::Cost::INTERACTIVE, 1);
  const std::string oldHash = older.hash("secret");
  // Saved with a real hash, unlike seed(), because the service has to verify the password against
  // it.
  ASSERT_EQ(rig->store().saveScore({"old@example.com", "Veteran", 50, 0, 0, 0, 0, "android"}, oldHash),
            RankingStore::SaveResult::SAVED);
  // Makes sure that the stored hash really counts as outdated; otherwise the replacement checked
  // below could not take place.
  ASSERT_TRUE(rig->hasher.needsRehash(oldHash));

  EXPECT_EQ(rig->service.answer(test::sendFields("old@example.com", "wrong", "Veteran", 60)).outcome,
            RankingReply::Outcome::PASSWORD_REFUSED);
  EXPECT_EQ(rig->store().findPasswordHash("old@example.com"), oldHash) << "a wrong password replaces nothing";

  EXPECT_EQ(rig->service.answer(test::sendFields("old@example.com", "secret", "Veteran", 60)).outcome,
            RankingReply::Outcome::ACCEPTED);
  const auto renewed = rig->store().findPasswordHash("old@example.com");
  ASSERT_TRUE(renewed);
  // A renewed hash shows that the accepted send replaced it, which it can do only then, as the
  // plain password is at hand and has just been verified.
  EXPECT_NE(*renewed, oldHash);
  EXPECT_FALSE(rig->hasher.needsRehash(*renewed));
  EXPECT_EQ(PasswordHasher::memoryOf(*renewed), PasswordHasher::STANDARD_MEMORY);
  EXPECT_EQ(rig->service.answer(test::sendFields("old@example.com", "secret", "Veteran", 70)).outcome,
            RankingReply::Outcome::ACCEPTED)
      << "the new hash takes the same password";
  EXPECT_EQ(test::rowsOf(rig->service.answer(test::fetchFields("")).fields)[0].score, "70");
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingServiceTest, test::allBackends(), test::backendName);
// The derived fixture needs its own instantiation; the one for RankingServiceTest does not cover
// it.
INSTANTIATE_TEST_SUITE_P(Backends, OwnRowTest, test::allBackends(), test::backendName);

TEST(PasswordHasherTest, MemoryIsReadFromTheStoredParameters) {
  struct Case {
    const char* stored;
    std::optional<std::size_t> memory;
  };
  // The m parameter counts KiB and the result is in bytes: m=19456 gives 19922944. A missing,
  // empty or overflowing number yields nullopt, so a damaged hash is not taken for one with a
  // small memory need.
  const Case cases[] = {
      {"$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaA", std::size_t{19456} * 1024},
      {"$argon2id$v=19$m=262144,t=3,p=1$c2FsdA$aGFzaA", std::size_t{262144} * 1024},
      {"$argon2id$v=19$t=2,p=1$c2FsdA$aGFzaA", std::nullopt},
      {"$argon2id$v=19$m=,t=2$x$y", std::nullopt},
      {"$argon2id$v=19$m=99999999999999999999$x$y", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& testCase : cases) EXPECT_EQ(PasswordHasher::memoryOf(testCase.stored), testCase.memory) << testCase.stored;
}

TEST(PasswordHasherTest, NewHashesUseTheStandardCostAndTurnedAwayWorkIsBusy) {
  // The budget equals the memory of one standard hash, which makes the costly hash further down
  // exceed it.
  PasswordHasher hasher(PasswordHasher::Cost::STANDARD, 2, PasswordHasher::STANDARD_MEMORY);
  const std::string hashed = hasher.hash("secret");
  EXPECT_EQ(hashed.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << hashed;
  EXPECT_TRUE(hasher.verify(hashed, "secret"));
  EXPECT_FALSE(hasher.verify(hashed, "Secret"));
  // A budget smaller than one costly stored hash still lets it run, alone.
  PasswordHasher costly(PasswordHasher::Cost::INTERACTIVE, 1);
  // The costly hash is made by its own hasher, so only its verification runs under the small
  // budget.
  EXPECT_TRUE(hasher.verify(costly.hash("secret"), "secret"));

  // From here on both calls throw instead of returning, so a verification that was turned away
  // cannot be mistaken for a wrong password.
  hasher.refuseWaiting();
  EXPECT_THROW(hasher.hash("secret"), HasherBusy);
  EXPECT_THROW(hasher.verify(hashed, "secret"), HasherBusy);
}

}  // namespace
}  // namespace ranking

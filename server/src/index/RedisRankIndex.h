#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "FetchBatcher.h"
#include "RankIndex.h"
#include "RedisConnection.h"

namespace ranking {

// The board's order in Redis, shared by every instance on one PostgreSQL database, which stays
// the source of truth. A sorted set orders the accounts (score negated, so the natural order is
// the board's; members start with the fixed-width sequence number, so equal scores keep their
// order) and its members carry the row's score, hero and nick, so a fetch reads no score from
// Redis; a hash maps each address to its member and row version. Each update is a script that takes a row only when it is not older than the
// one held, so late or repeated updates do no harm.
//
// While Redis cannot be used (unreachable, flushed, being rebuilt, or made from another board),
// fetches are answered by the source store, at most `fallbackLimit` at once, beyond which they
// fail with BusyError. A background thread brings Redis up to date again (a rebuild when the
// board in it is missing or foreign, else a repair pass over every row) and then turns back to it.
class RedisRankIndex final : public RankIndex {
 public:
  static constexpr unsigned DEFAULT_FALLBACK_LIMIT = 4;
  static constexpr std::size_t BATCH_ROWS = 1000;
  static constexpr std::chrono::milliseconds RETRY_PAUSE{250};
  static constexpr std::chrono::seconds EPOCH_CHECK_PAUSE{2};
  static constexpr std::chrono::milliseconds REBUILD_LOCK_LIFE{60000};

  // Brings Redis up to date before it returns (or, when Redis cannot be reached, starts on the
  // fallback and goes on trying). `epochOf` reads the source's current epoch.
  RedisRankIndex(RedisAddress where, unsigned fallbacks, RankingStore& store, std::function<std::string()> readEpoch,
                 std::ostream& lines);
  ~RedisRankIndex() override;
  RedisRankIndex(const RedisRankIndex&) = delete;
  RedisRankIndex& operator=(const RedisRankIndex&) = delete;

  void apply(const AccountRow& row) override;
  Board board(std::size_t topCount, const std::string& viewerEmail) override;

  // Answers every fetch of the batch from one script call, so all of them see the same board, or
  // leaves every answer empty (and gives Redis up) when Redis could not answer. Fetches that
  // arrive together share such a call; public so a batch can be put together by hand.
  void answerTogether(const std::vector<FetchBatcher::Fetch*>& batch);

  // True while fetches are answered from Redis.
  bool servingFromRedis() const { return serving; }

 private:
  class Lease;
  std::unique_ptr<RedisConnection> connection();
  void giveBack(std::unique_ptr<RedisConnection> used);

  void lost(const std::string& why);
  void say(const std::string& line);
  void watch();
  // Makes Redis agree with the source; true when fetches may go to Redis again.
  // `repairLater`: a repair pass the index needs is left to the background thread.
  bool catchUp(bool repairLater);
  bool rebuild(RedisConnection& redis, const std::string& epoch);
  void copyAll(RedisConnection& redis, std::uint64_t& rows);
  void applyBatch(RedisConnection& redis, const std::vector<AccountRow>& rows);
  Board fallbackBoard(std::size_t topCount, const std::string& viewerEmail);
  std::string currentEpoch() const;
  // The epoch an index of the source's board in this code's member layout carries.
  std::string indexEpoch() const;

  RedisAddress address;
  // The keys, under the address's prefix; in braces, so a cluster keeps them in one slot for the
  // scripts that use them together.
  std::string boardKey, accountsKey, epochKey, rebuildLockKey;
  unsigned fallbackLimit;
  RankingStore& source;
  std::function<std::string()> epochOf;
  std::ostream& log;
  std::mutex logging;
  FetchBatcher batcher;

  std::mutex idleGuard;
  std::vector<std::unique_ptr<RedisConnection>> idle;

  std::mutex stateGuard;  // pairs a loss with the end of a catch-up
  std::atomic<bool> serving{false};
  // Set while a catch-up runs: updates go to Redis then too, so none committed after the
  // catch-up's snapshot began is missed.
  std::atomic<bool> catchingUp{false};
  // Counts losses, so a catch-up that overlapped one starts again.
  std::atomic<std::uint64_t> losses{0};
  std::atomic<bool> repairPending{false};
  std::atomic<bool> stopRequested{false};  // ends a rebuild or repair under way
  std::atomic<unsigned> fallbacksUnderWay{0};
  mutable std::mutex epochGuard;
  std::string epoch;  // of the board in Redis, as last made or checked
  std::string lastProblem;  // why the last catch-up failed, for the log

  std::mutex wake;
  std::condition_variable wakeUp;
  bool stopping = false;
  std::thread watcher;
};

}  // namespace ranking

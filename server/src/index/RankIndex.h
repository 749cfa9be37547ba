#pragma once
#include <cstddef>
#include <mutex>
#include <string>

#include "RankingStore.h"

namespace ranking {

// A copy of the board's order kept for fast fetches: the position of any account and the top rows
// without touching the database.
class RankIndex {
 public:
  virtual ~RankIndex() = default;

  // Takes the row as a committed save left it. A row older than the one held (a smaller
  // `version`) changes nothing, so the same update may arrive twice or late.
  virtual void apply(const AccountRow& row) = 0;

  // The same answer as RankingStore::board, from one consistent view of the index.
  virtual Board board(std::size_t topCount, const std::string& viewerEmail) = 0;
};

// A store whose fetches come from an index and whose saves go to the store, then to the index.
class IndexedRankingStore final : public RankingStore {
 public:
  // `inCommitOrder`: the source's rows carry no versions, so each save and its index update are
  // made one at a time, and the index sees them in the order the store committed them. Costs
  // nothing where the store takes one writer at a time anyway.
  IndexedRankingStore(RankingStore& sourceStore, RankIndex& rankIndex, bool commitOrder)
      : source(sourceStore), index(rankIndex), inCommitOrder(commitOrder) {}

  std::optional<std::string> findPasswordHash(const std::string& email) override {
    return source.findPasswordHash(email);
  }
  using RankingStore::saveScore;
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) override {
    std::unique_lock order(saving, std::defer_lock);
    if (inCommitOrder) order.lock();
    const SaveResult result = source.saveScore(record, passwordHash, saved);
    if (result == SaveResult::SAVED) index.apply(saved);
    return result;
  }
  bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                           const std::string& newHash) override {
    return source.replacePasswordHash(email, oldHash, newHash);
  }
  Board board(std::size_t topCount, const std::string& viewerEmail) override {
    return index.board(topCount, viewerEmail);
  }
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override { source.forEachAccount(visit); }
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override {
    std::unique_lock order(saving);
    const std::uint64_t taken = source.importAccounts(rows);
    source.forEachAccount([this](const AccountRow& row) { index.apply(row); });
    return taken;
  }

 private:
  RankingStore& source;
  RankIndex& index;
  bool inCommitOrder;
  std::mutex saving;
};

}  // namespace ranking

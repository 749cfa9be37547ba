/*
 * Keeps accounts in a hash map by email and pointers to them in a tree sorted by place; writers
 * change both under the exclusive lock, so board, under the shared one, finds them in step.
 */
#include "MemoryRankIndex.h"

#include <mutex>

namespace ranking {

MemoryRankIndex::MemoryRankIndex(RankingStore& store) {
  std::unique_lock lock(guard);
  store.forEachAccount([this](const AccountRow& row) { applyLocked(row); });
}

void MemoryRankIndex::apply(const AccountRow& row) {
  std::unique_lock lock(guard);
  applyLocked(row);
}

void MemoryRankIndex::applyLocked(const AccountRow& row) {
  auto [found, added] = accounts.try_emplace(row.email);
  Account& account = found->second;
  if (!added) {
    if (row.version < account.version) return;
    // Must come before place changes: the tree finds the node by its old key, and a leftover node
    // would list the account twice.
    order.erase(account.place);
  }
  account.place = Place{row.score, row.sequence};
  account.nick = row.nick;
  account.hero = row.hero;
  account.version = row.version;
  order.insert({account.place, &account});
}

Board MemoryRankIndex::board(std::size_t topCount, const std::string& viewerEmail) {
  std::shared_lock lock(guard);
  Board board;
  for (auto at = order.begin(); at != order.end() && board.top.size() < topCount; ++at) {
    board.top.push_back(BoardRow{at->second->nick, board.top.size() + 1, at->first.score, at->second->hero});
  }
  if (viewerEmail.empty()) return board;
  const auto viewer = accounts.find(viewerEmail);
  if (viewer == accounts.end()) return board;
  // Counts the places before the viewer's: with 10 top rows, 9 means already listed, so own stays
  // empty, while 10 gives position 11.
  const std::size_t ahead = order.order_of_key(viewer->second.place);
  if (ahead < board.top.size()) return board;
  board.own = BoardRow{viewer->second.nick, ahead + 1, viewer->second.place.score, viewer->second.hero};
  return board;
}

std::size_t MemoryRankIndex::size() const {
  std::shared_lock lock(guard);
  return accounts.size();
}

}  // namespace ranking

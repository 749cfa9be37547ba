#pragma once
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "RankIndex.h"

namespace ranking {

// The board's order in this process's memory: a balanced tree that counts the nodes under each
// node, so a position costs O(log n). Built once from the store at start; afterwards every save of
// this process updates it, which is why only one process may serve a file in this mode.
class MemoryRankIndex final : public RankIndex {
 public:
  // Reads every account of `store` (one snapshot).
  explicit MemoryRankIndex(RankingStore& store);

  void apply(const AccountRow& row) override;
  Board board(std::size_t topCount, const std::string& viewerEmail) override;

  std::size_t size() const;

 private:
  // Board order: higher score first, then the smaller sequence number.
  struct Place {
    std::uint32_t score = 0;
    std::int64_t sequence = 0;
    bool operator<(const Place& other) const {
      return score != other.score ? score > other.score : sequence < other.sequence;
    }
  };
  struct Account {
    Place place;
    std::string nick;
    std::uint32_t hero = 0;
    std::int64_t version = 0;
  };
  using Order = __gnu_pbds::tree<Place, const Account*, std::less<Place>, __gnu_pbds::rb_tree_tag,
                                 __gnu_pbds::tree_order_statistics_node_update>;

  void applyLocked(const AccountRow& row);

  mutable std::shared_mutex guard;
  // Node-based, so an Account stays where it is while the map grows; the tree points at it.
  std::unordered_map<std::string, Account> accounts;
  Order order;
};

}  // namespace ranking

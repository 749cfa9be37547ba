#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ranking {

// One account's best run as a send carries it.
struct ScoreRecord {
  std::string email;
  std::string nick;
  std::uint32_t score = 0;
  std::uint32_t hero = 0;
  std::uint32_t heroLevel = 0;
  std::uint32_t pet = 0;
  std::uint32_t petLevel = 0;
  std::string platform;
};

// One account whole, as the rank index, export and import see it.
struct AccountRow {
  std::string email;
  std::string nick;
  std::uint32_t score = 0;
  std::uint32_t hero = 0;
  std::uint32_t heroLevel = 0;
  std::uint32_t pet = 0;
  std::uint32_t petLevel = 0;
  std::string platform;
  std::int64_t reachedAt = 0;  // Unix seconds of the score
  std::string passwordHash;
  // Orders equal scores, smaller first; unique over the board.
  std::int64_t sequence = 0;
  // Rises with every change of the row, so a copy of it can tell a stale update from a new one;
  // 0 where the store applies its changes in one order anyway.
  std::int64_t version = 0;
};

struct BoardRow {
  std::string nick;
  std::uint64_t position = 0;  // from 1
  std::uint32_t score = 0;
  std::uint32_t hero = 0;
};

struct Board {
  std::vector<BoardRow> top;
  std::optional<BoardRow> own;  // the viewer's row when it is not among `top`
};

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store cannot take the request now but will soon; nothing was changed.
class BusyError : public StoreError {
 public:
  using StoreError::StoreError;
};

// Where accounts and their best runs live. Implementations are safe to call from many threads.
// Order of the board: higher score first; on equal scores the one reached earlier first.
class RankingStore {
 public:
  enum class SaveResult {
    SAVED,
    // The stored password hash is not the one given: the address was claimed meanwhile by
    // another send, whose password has to be checked first.
    HASH_MISMATCH,
  };

  virtual ~RankingStore() = default;

  virtual std::optional<std::string> findPasswordHash(const std::string& email) = 0;

  // In one transaction: creates the account with `passwordHash`, or, when the account exists
  // under that same hash, sets its nick and keeps the higher of the two scores along with that
  // run's hero, pet and levels.
  // `saved` receives the row as the transaction left it (only when SAVED).
  virtual SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) = 0;
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash) {
    AccountRow ignored;
    return saveScore(record, passwordHash, ignored);
  }

  // Replaces the account's password hash with `newHash` if it is still `oldHash` (a hash made with
  // older parameters, replaced once the password is known); false when it was not.
  virtual bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                                   const std::string& newHash) = 0;

  // The first `topCount` rows, and the viewer's own row when it lies outside them; one consistent
  // snapshot. An empty or unknown `viewerEmail` gets the top rows only.
  virtual Board board(std::size_t topCount, const std::string& viewerEmail) = 0;

  // Every account in board order, from one snapshot, handed over one at a time so a board of
  // millions never sits in memory twice.
  virtual void forEachAccount(const std::function<void(const AccountRow&)>& visit) = 0;

  // Takes `rows` in one transaction, all or nothing. A new address is added; a known one is
  // replaced whole when the row's score is higher, and kept otherwise. Rows of equal score keep
  // their order in `rows`, after the equal scores already there. Addresses are canonical and
  // unique within `rows`. Returns how many accounts were added or replaced.
  virtual std::uint64_t importAccounts(const std::vector<AccountRow>& rows) = 0;
};

}  // namespace ranking

#pragma once
#include <cstdint>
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
  virtual SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash) = 0;

  // Replaces the account's password hash with `newHash` if it is still `oldHash` (a hash made with
  // older parameters, replaced once the password is known); false when it was not.
  virtual bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                                   const std::string& newHash) = 0;

  // The first `topCount` rows, and the viewer's own row when it lies outside them; one consistent
  // snapshot. An empty or unknown `viewerEmail` gets the top rows only.
  virtual Board board(std::size_t topCount, const std::string& viewerEmail) = 0;
};

}  // namespace ranking

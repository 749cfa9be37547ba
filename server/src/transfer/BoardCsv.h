#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RankingStore.h"

namespace ranking {

// The board as a CSV file (RFC 4180: comma-separated, CRLF line ends, fields with a comma, a quote
// or a line break in quotes, quotes doubled), for backups, moves between databases and seeding.
// One header line, then one account per line in board order, which is how the order of equal
// scores travels. `reached` is UTC to the second; `hash` the stored password hash, never a password.
class BoardCsv {
 public:
  static constexpr const char* HEADER = "email,nick,score,hero,hero_level,pet,pet_level,platform,reached,hash";
  static constexpr const char* HASH_PREFIX = "$argon2id$";
  static constexpr std::size_t MAX_HASH_LENGTH = 512;

  // A refused file: the line (from 1) of the record at fault and why.
  class RefusedRow : public std::runtime_error {
   public:
    RefusedRow(std::uint64_t lineNumber, const std::string& why)
        : std::runtime_error("line " + std::to_string(lineNumber) + ": " + why), line(lineNumber) {}
    std::uint64_t line;
  };

  // Writes the header and every account of `store`, from one snapshot. Returns the rows written.
  static std::uint64_t write(RankingStore& store, std::ostream& out);

  // Reads and checks a whole file; throws RefusedRow at the first bad record, so nothing of a
  // bad file reaches a database.
  static std::vector<AccountRow> read(std::istream& in);

  static std::string formatReached(std::int64_t unixSeconds);
  // "2026-12-24T23:11:13Z", also with a fraction of a second, which is dropped.
  static std::optional<std::int64_t> parseReached(std::string_view text);
};

}  // namespace ranking

#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "MemoryAttemptLimiter.h"
#include "PasswordHasher.h"
#include "RankingService.h"
#include "SqliteRankingStore.h"
#include "platform/net/FormCodec.h"

namespace ranking::test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ranking-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return root / name; }

 private:
  std::filesystem::path root;
};

// Time that moves only when a test says so.
class ManualClock {
 public:
  std::chrono::steady_clock::time_point now() const { return current; }
  void advance(std::chrono::steady_clock::duration by) { current += by; }
  MemoryAttemptLimiter::Clock reader() const {
    return [this] { return now(); };
  }

 private:
  std::chrono::steady_clock::time_point current{std::chrono::hours(1)};
};

// The whole service over a real SQLite file, with cheap password hashes and a manual clock.
struct ServiceRig {
  TemporaryDirectory directory;
  std::filesystem::path databasePath = directory / "ranking.sqlite3";
  SqliteRankingStore store{databasePath.string()};
  PasswordHasher hasher{PasswordHasher::Cost::INTERACTIVE};
  ManualClock clock;
  MemoryAttemptLimiter limiter{clock.reader()};
  RankingService service{store, hasher, limiter};
};

inline platform::FormFields sendFields(const std::string& email, const std::string& password, const std::string& nick,
                                       unsigned score, unsigned hero = 0, unsigned heroLevel = 0) {
  return {{"type", "sendRanking"},
          {"userId", email},
          {"userPass", password},
          {"userNick", nick},
          {"score", std::to_string(score)},
          {"plataform", "android"},
          {"charName", std::to_string(hero)},
          {"charLvl", std::to_string(heroLevel)},
          {"petName", "0"},
          {"petLvl", "0"}};
}

inline platform::FormFields fetchFields(const std::string& email) {
  return {{"type", "requestRanking"}, {"userId", email}};
}

inline std::string fieldOf(const platform::FormFields& fields, const std::string& name) {
  for (const auto& [fieldName, value] : fields) {
    if (fieldName == name) return value;
  }
  ADD_FAILURE() << "reply has no field " << name;
  return {};
}

// One leaderboard row as the game reads it from a reply.
struct ShownRow {
  std::string nick, score, character, ranking;
  bool operator==(const ShownRow&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << '{' << row.nick << ' ' << row.score << ' ' << row.character << ' ' << row.ranking << '}';
  }
};

inline std::vector<std::string> splitAtCommas(const std::string& list) {
  std::vector<std::string> parts;
  if (list.empty()) return parts;
  std::string part;
  std::istringstream in(list);
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (list.back() == ',') parts.emplace_back();
  return parts;
}

// The rows of a successful fetch; fails the test when the four lists differ in length.
inline std::vector<ShownRow> rowsOf(const platform::FormFields& reply) {
  const auto nicks = splitAtCommas(fieldOf(reply, "nick"));
  const auto scores = splitAtCommas(fieldOf(reply, "score"));
  const auto characters = splitAtCommas(fieldOf(reply, "character"));
  const auto rankings = splitAtCommas(fieldOf(reply, "ranking"));
  EXPECT_EQ(nicks.size(), scores.size());
  EXPECT_EQ(nicks.size(), characters.size());
  EXPECT_EQ(nicks.size(), rankings.size());
  std::vector<ShownRow> rows;
  for (std::size_t i = 0; i < std::min({nicks.size(), scores.size(), characters.size(), rankings.size()}); ++i) {
    rows.push_back({nicks[i], scores[i], characters[i], rankings[i]});
  }
  return rows;
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace ranking::test

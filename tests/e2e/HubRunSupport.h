#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameData/GameData.h"
#include "helpers/GameProcess.h"
#include "platform/storage/sqlite/SqliteKeyValueStore.h"

namespace hub_test {

// One run of the real binary on its own data folder, driven by an input script, with its trace read
// back as one JSON object per frame.
class HubRun {
 public:
  platform::KeyValueStore::Entries seed;
  std::vector<std::string> extraArgs;
  // Paced runs let replies of loopback services arrive between frames; fixed-step runs race ahead.
  bool paced = false;

  // Writes the seed into the store before launch (the store starts empty otherwise).
  void seedStore() {
    if (seed.empty()) return;
    platform::SqliteKeyValueStore store(dir.path(), GameData::APP_STORE_NAME);
    ASSERT_TRUE(store.write(seed));
  }

  void play(const std::string& script, unsigned frames) {
    seedStore();
    testing_support::writeFile(dir / "script.txt", script);
    std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--data-dir", dir.path().string(),
                                  "--input", (dir / "script.txt").string(), "--trace", (dir / "trace.jsonl").string()};
    if (!paced) args.push_back("--fixed-step");
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    result = testing_support::runGame(args);
    ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
    std::istringstream lines(testing_support::readFile(dir / "trace.jsonl"));
    std::string line;
    trace.clear();
    while (std::getline(lines, line)) trace.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(trace.size(), frames);
  }

  // The trace line of frame F (from 1).
  const nlohmann::json& at(unsigned frame) const { return trace.at(frame - 1); }
  const nlohmann::json& last() const { return trace.back(); }

  // What the store holds after the run (a fresh reader of the file the game wrote).
  std::optional<platform::KeyValueStore::Value> stored(std::string_view key) {
    platform::SqliteKeyValueStore store(dir.path(), GameData::APP_STORE_NAME);
    return store.get(key);
  }
  std::optional<std::int64_t> storedWhole(std::string_view key) {
    auto value = stored(key);
    if (!value) return std::nullopt;
    if (auto* whole = std::get_if<std::int64_t>(&*value)) return *whole;
    return std::nullopt;
  }

  testing_support::TempDir dir;
  testing_support::GameRun result;
  std::vector<nlohmann::json> trace;
};

inline platform::KeyValueStore::Entry whole(std::string key, std::int64_t value) { return {std::move(key), value}; }
inline platform::KeyValueStore::Entry text(std::string key, std::string value) { return {std::move(key), std::move(value)}; }

// A whole HTTP reply with a form-encoded body, for a canned loopback peer.
inline std::string formReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A best run in slot 0 of the table, as a finished run leaves it.
inline platform::KeyValueStore::Entries bestScore(std::int64_t score, std::int64_t charId) {
  return {whole("best_score_0_Score", score), whole("best_score_0_CharId", charId), text("best_score_0_Date", "12/03/2024")};
}

}  // namespace hub_test

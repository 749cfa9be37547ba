// Cost of one fetch's board (the top rows and the viewer's row) from each rank index, without
// HTTP or a database around it: the embedded index in memory and the Redis index. The board is
// synthetic (scores with many ties), fed to the index as a store's snapshot would be. Several
// threads fetch for random viewers for a fixed time; the figure is fetches per second and the
// latency percentiles of single fetches.
//
//   ranking_rank_index_bench [--accounts N,M,...] [--threads N] [--seconds S] [--redis URL]
//
// The Redis rows need --redis (or QUIB_TEST_REDIS_URL and QUIB_TEST_REDIS_PASSWORD as
// scripts/with-redis sets them); its keys go under a prefix of their own, deleted afterwards.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MemoryRankIndex.h"
#include "RedisConnection.h"
#include "RedisRankIndex.h"

namespace {

using namespace ranking;

// A store that only streams a synthetic board; nothing else is asked of it here.
class SyntheticBoard final : public RankingStore {
 public:
  explicit SyntheticBoard(std::size_t count) : accounts(count) {}
  std::optional<std::string> findPasswordHash(const std::string&) override { return std::nullopt; }
  using RankingStore::saveScore;
  SaveResult saveScore(const ScoreRecord&, const std::string&, AccountRow&) override { return SaveResult::SAVED; }
  bool replacePasswordHash(const std::string&, const std::string&, const std::string&) override { return false; }
  Board board(std::size_t, const std::string&) override { return {}; }
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override {
    std::mt19937 random(19);
    std::uniform_int_distribution<std::uint32_t> score(0, 10'000'000);
    AccountRow row;
    row.platform = "android";
    for (std::size_t i = 0; i < accounts; ++i) {
      row.email = emailOf(i);
      row.nick = "Runner" + std::to_string(i % 100'000);
      row.score = score(random);
      row.hero = static_cast<std::uint32_t>(i % 4);
      row.sequence = static_cast<std::int64_t>(i + 1);
      row.version = 1;
      visit(row);
    }
  }
  std::uint64_t importAccounts(const std::vector<AccountRow>&) override { return 0; }
  static std::string emailOf(std::size_t i) { return "player" + std::to_string(i) + "@bench.example"; }

 private:
  std::size_t accounts;
};

struct Figures {
  double perSecond = 0;
  double p50Us = 0, p99Us = 0;
};

Figures measure(RankIndex& index, std::size_t accounts, unsigned threads, double seconds) {
  std::atomic<bool> stop{false};
  std::vector<std::vector<double>> latencies(threads);
  std::vector<std::thread> workers;
  const auto start = std::chrono::steady_clock::now();
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937_64 random(t + 1);
      std::uniform_int_distribution<std::size_t> viewer(0, accounts - 1);
      while (!stop) {
        const std::string email = SyntheticBoard::emailOf(viewer(random));
        const auto before = std::chrono::steady_clock::now();
        const Board board = index.board(10, email);
        const auto after = std::chrono::steady_clock::now();
        if (board.top.empty()) std::abort();
        latencies[t].push_back(std::chrono::duration<double, std::micro>(after - before).count());
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& worker : workers) worker.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<double> all;
  for (const auto& part : latencies) all.insert(all.end(), part.begin(), part.end());
  std::sort(all.begin(), all.end());
  Figures figures;
  figures.perSecond = static_cast<double>(all.size()) / elapsed;
  figures.p50Us = all[all.size() / 2];
  figures.p99Us = all[all.size() * 99 / 100];
  return figures;
}

std::vector<std::size_t> sizesFrom(const std::string& list) {
  std::vector<std::size_t> sizes;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) sizes.push_back(std::stoul(item));
  return sizes;
}

void row(const std::string& what, std::size_t accounts, const Figures& figures, double buildSeconds) {
  std::printf("| %s | %zu | %.0f | %.1f us | %.1f us | %.1f s |\n", what.c_str(), accounts, figures.perSecond,
              figures.p50Us, figures.p99Us, buildSeconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes{10'000, 1'000'000, 10'000'000};
  unsigned threads = 3;
  double seconds = 5;
  std::string redisUrl = std::getenv("QUIB_TEST_REDIS_URL") ? std::getenv("QUIB_TEST_REDIS_URL") : "";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--accounts") sizes = sizesFrom(value);
    else if (option == "--threads") threads = static_cast<unsigned>(std::stoul(value));
    else if (option == "--seconds") seconds = std::stod(value);
    else if (option == "--redis") redisUrl = value;
    else {
      std::cerr << "unknown option " << option << "\n";
      return 2;
    }
  }
  std::printf("| index | accounts | fetches/s (%u threads) | p50 | p99 | build |\n|---|---|---|---|---|---|\n", threads);
  for (const std::size_t accounts : sizes) {
    SyntheticBoard board(accounts);
    {
      const auto start = std::chrono::steady_clock::now();
      MemoryRankIndex memory(board);
      const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      row("embedded (memory)", accounts, measure(memory, accounts, threads, seconds), build);
    }
    if (!redisUrl.empty()) {
      std::string error;
      auto address = RedisAddress::parse(redisUrl + "?prefix=bench" + std::to_string(accounts), error);
      if (!address) {
        std::cerr << error << "\n";
        return 2;
      }
      if (const char* password = std::getenv("QUIB_TEST_REDIS_PASSWORD")) address->password = password;
      std::ostringstream log;
      const auto start = std::chrono::steady_clock::now();
      {
        RedisRankIndex redis(*address, 4, board, [] { return std::string("bench"); }, log);
        const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        row("Redis", accounts, measure(redis, accounts, threads, seconds), build);
      }
      try {
        RedisConnection cleanup(*address);
        const std::string prefix = "{" + address->prefix + "}:";
        cleanup.command({"UNLINK", prefix + "board", prefix + "accounts", prefix + "epoch"});
      } catch (const RedisError& failure) {
        std::cerr << "ranking_rank_index_bench: cannot remove the bench's keys: " << failure.what() << "\n";
      }
    }
  }
  return 0;
}

#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

// The real leaderboard service as a child process on a free loopback port, with its own database.
class RankingServiceProcess {
 public:
  explicit RankingServiceProcess(const std::filesystem::path& database);
  ~RankingServiceProcess();
  bool isRunning() const { return pid > 0 && port > 0; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
  void stop();

 private:
  int pid = -1;
  int port = 0;
};

// A loopback HTTP peer that answers every request with the same canned bytes, or never answers.
class CannedHttpServer {
 public:
  explicit CannedHttpServer(std::string response, bool neverAnswer = false);
  ~CannedHttpServer();
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
  int requestsSeen() const { return requests; }
  // Every request as it arrived (head and body), in order; standing in as a proxy, this is what the
  // proxy would have read.
  std::vector<std::string> requestsReceived() const;

 private:
  void serve();
  std::string reply;
  bool silent;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> requests{0};
  mutable std::mutex receivedLock;
  std::vector<std::string> received;
  std::thread worker;
};

}  // namespace testing_support

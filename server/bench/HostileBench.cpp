// ranking-server under hostile load on loopback: fetch latency while idle and dripping
// connections are held, peak memory under header and body floods, time to exit on SIGTERM with
// slow clients, and sends and fetches per second at the standard hash cost. Runs the real
// executable as a child process (pin both with taskset to compare machines).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/LoopbackClient.h"
#include "PasswordHasher.h"

// Measures the ranking server from outside, as a real child process on loopback, and prints one
// line of figures per scenario. `main` first times password hashing alone, in process, then runs
// the scenarios one after another, each with its own database file and its own `Server`. A
// `Server` must have announced its port before clients can connect, and it stays alive until the
// scenario's function returns. Client threads use different 127.x source addresses, so the
// measured client can be told apart from those that load the server.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using ranking::test::LoopbackClient;
using ranking::test::RawReply;

platform::FormFields sendFields(const std::string& email, const std::string& password) {
  return {{"type", "sendRanking"}, {"userId", email},    {"userPass", password}, {"userNick", "Bench"},
          {"score", "10"},         {"plataform", "bench"}, {"charName", "0"},     {"charLvl", "0"},
          {"petName", "0"},        {"petLvl", "0"}};
}

platform::FormFields fetchFields() { return {{"type", "requestRanking"}, {"userId", ""}}; }

// The server as a child process; its log is read and dropped on a thread of its own.
class Server {
 public:
  explicit Server(std::vector<std::string> arguments) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    arguments.insert(arguments.begin(), RANKING_SERVER_BINARY);
    std::vector<char*> argv;
    // `argv` borrows the strings' own buffers, so `arguments` must not change or grow between here
    // and the spawn.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end. Otherwise the pipe would never report
    // end of file after the child exits, and both the loop below and the drain thread would wait
    // for ever.
    close(ends[1]);
    FILE* log = fdopen(ends[0], "r");
    char line[4096];
    const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    while (fgets(line, sizeof line, log)) {
      std::cmatch match;
      if (std::regex_search(line, match, listening)) {
        port = std::stoi(match[1]);
        break;
      }
    }
    // The loop also ends at end of file, when the child exits without announcing a port; the port
    // is then still 0.
    if (port == 0) throw std::runtime_error("the server did not start");
    // Reading must go on for the whole life of the child: a full pipe would block the server in
    // its own logging and distort the figures. The thread takes over `log` and closes it at end of
    // file.
    drain = std::thread([log] {
      char rest[4096];
      while (fgets(rest, sizeof rest, log)) {
      }
      fclose(log);
    });
  }
  // The kill comes before the join because the drain thread ends only when the child's end of the
  // pipe closes. The check on `pid` matters too: after `terminate` it is -1, and `kill` with -1
  // signals every process the user may signal.
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (drain.joinable()) drain.join();
  }

  // Peak resident memory so far, in MiB.
  double peakMebibytes() const { return statusField("VmHWM:") / 1024.0; }
  double residentMebibytes() const { return statusField("VmRSS:") / 1024.0; }

  // Milliseconds from SIGTERM to the process's end.
  double terminate() {
    const auto start = Clock::now();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  int port = 0;

 private:
  // Reads one line of Linux's process status, whose sizes are in kB. For "VmHWM: 20480 kB" `stod`
  // skips the blanks, stops at the unit and gives 20480, which the callers turn into 20 MiB. A
  // missing line or an ended process gives 0.
  double statusField(const std::string& name) const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(name, 0) == 0) return std::stod(line.substr(name.size()));
    }
    return 0;
  }

  pid_t pid = -1;
  std::thread drain;
};

// Sorts its own copy and picks by rank without interpolation. With 10 values, 0.5 picks index 5;
// 1.0 would give index 10, so the clamp brings it to 9, the maximum.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

std::vector<std::string> baseArguments(const std::string& database) {
  // Limits raised so the benchmark's own clients are not counted as guessers.
  return {"--listen", "127.0.0.1:0", "--db", database, "--limit-source-checks", "1000000",
          "--limit-source-accounts", "1000000", "--conns-per-source", "0"};
}

void fetchLatencyUnderHeldConnections(const std::string& database) {
  Server server(baseArguments(database));
  std::vector<std::unique_ptr<LoopbackClient>> held;
  for (int i = 0; i < 200; ++i) held.push_back(std::make_unique<LoopbackClient>("127.0.0.2", server.port));
  for (int i = 0; i < 50; ++i) held.push_back(std::make_unique<LoopbackClient>("127.0.0.4", server.port));
  std::atomic<bool> done{false};
  // The 50 slow ones drip a byte every 3 s, as in the attack; the server drops them at 10 s.
  std::thread dripper([&] {
    const std::string request = LoopbackClient::post(fetchFields());
    // Each round sends one byte on each connection from index 200 on; the first 200 stay idle. The
    // 3 s wait is cut into 100 ms ticks so that `done` ends it promptly. In the 4 s measurement
    // that makes about two rounds.
    for (std::size_t at = 0; !done && at < request.size(); ++at) {
      for (std::size_t i = 200; i < held.size(); ++i) held[i]->send(std::string(1, request[at]));
      for (int tick = 0; tick < 30 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::vector<double> latencies;
  const auto end = Clock::now() + std::chrono::seconds(4);
  while (Clock::now() < end) {
    const auto start = Clock::now();
    const RawReply reply = ranking::test::exchange("127.0.0.3", server.port, fetchFields());
    if (reply.status != 200) std::cerr << "fetch failed: " << reply.status << "\n";
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  done = true;
  dripper.join();
  std::printf("fetch from 127.0.0.3 with 200 idle + 50 dripping held: %zu fetches, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99),
              percentile(latencies, 1.0));
}

void floodMemory(const std::string& database) {
  Server server(baseArguments(database));
  // One served fetch first, so that the baseline includes what an ordinary request costs.
  ranking::test::exchange("127.0.0.3", server.port, fetchFields());
  const double before = server.peakMebibytes();
  // Sends `start`, then whole copies of `repeated` in batches of at least 64 KiB, until `bytes` is
  // reached or a send fails. The header line is 22 bytes, so a batch holds 2979 lines (65538
  // bytes) and 22 million bytes make about a million lines.
  auto flood = [&](const std::string& start, const std::string& repeated, std::size_t bytes) {
    LoopbackClient client("127.0.0.2", server.port);
    client.send(start);
    std::string batch;
    while (batch.size() < 65536) batch += repeated;
    for (std::size_t sent = 0; sent < bytes; sent += batch.size()) {
      if (!client.send(batch)) break;
    }
  };
  std::vector<std::thread> flooders;
  for (int i = 0; i < 4; ++i) {
    flooders.emplace_back([&] {
      flood("POST /ranking.php HTTP/1.1\r\nHost: x\r\n", "X-Header-Line: value\r\n", std::size_t{1'000'000} * 22);
    });
  }
  for (auto& flooder : flooders) flooder.join();
  // The kernel's peak never falls, so the later figure covers the header flood as well as the body
  // flood.
  const double afterHeaders = server.peakMebibytes();
  // Joined threads cannot be joined again, so they are dropped before the second wave.
  flooders.clear();
  for (int i = 0; i < 4; ++i) {
    flooders.emplace_back([&] {
      // Each chunk announces 0x4000 (16384) bytes and carries them; no closing zero-length chunk
      // is sent, so the body never ends.
      flood("POST /ranking.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Transfer-Encoding: chunked\r\n\r\n",
            "4000\r\n" + std::string(0x4000, 'x') + "\r\n", std::size_t{200'000'000});
    });
    flooders.emplace_back([&] {
      LoopbackClient client("127.0.0.5", server.port);
      // Announces a huge body but sends none of it, then waits in `readToEnd`.
      client.send("POST /ranking.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n");
      client.readToEnd();
    });
  }
  for (auto& flooder : flooders) flooder.join();
  std::printf("peak memory: %.1f MiB before; %.1f MiB after 4 x 1M header lines; %.1f MiB after 4 x 200 MB "
              "chunked + 4 x Content-Length 10^9 (now resident %.1f MiB)\n",
              before, afterHeaders, server.peakMebibytes(), server.residentMebibytes());
}

void exitTime(const std::string& database) {
  Server server(baseArguments(database));
  std::vector<std::unique_ptr<LoopbackClient>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<LoopbackClient>("127.0.0.2", server.port));
    slow.back()->send("POST /ranking.php HTTP/1.1\r\nHost: x\r\nContent-Le");
  }
  // Gives the server time to take in the unfinished requests before the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::printf("SIGTERM with 20 slow clients: exited after %.1f ms\n", server.terminate());
}

// The client number becomes the last part of the source address, so `clients` must stay below 256.
// The three runs share one server and database.
void throughput(const std::string& database, int clients) {
  Server server(baseArguments(database));
  auto run = [&](bool sending, bool newAccounts) {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> failed{0};
    const auto end = Clock::now() + std::chrono::seconds(5);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
      threads.emplace_back([&, client] {
        const std::string from = "127.0.1." + std::to_string(client + 1);
        for (std::size_t i = 0; Clock::now() < end; ++i) {
          const std::string email = newAccounts ? "n" + std::to_string(client) + "x" + std::to_string(i) + "@b.co"
                                                : "k" + std::to_string(client) + "@b.co";
          const RawReply reply = ranking::test::exchange(
              from, server.port, sending ? sendFields(email, "secret") : fetchFields());
          if (reply.status == 200) {
            ++done;
          } else {
            ++failed;
          }
        }
      });
    }
    for (auto& thread : threads) thread.join();
    return std::pair{static_cast<double>(done.load()) / 5.0, failed.load()};
  };
  const auto created = run(true, true);
  const auto known = run(true, false);
  const auto fetched = run(false, false);
  std::printf("%d clients, standard hash cost: %.0f new-account sends/s, %.0f sends/s to known accounts, "
              "%.0f fetches/s (not 200: %zu, %zu, %zu)\n",
              clients, created.first, known.first, fetched.first, created.second, known.second, fetched.second);
}

// The ceiling for sends on these cores: hashes alone, one per core, no HTTP and no database.
void hashCeiling() {
  const unsigned threads = ranking::PasswordHasher::defaultParallelHashes();
  ranking::PasswordHasher hasher(ranking::PasswordHasher::Cost::STANDARD, threads);
  std::atomic<std::size_t> done{0};
  const auto end = Clock::now() + std::chrono::seconds(3);
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back([&] {
      while (Clock::now() < end) {
        hasher.hash("secret");
        ++done;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  std::printf("hashes alone at the standard cost, %u threads: %.0f/s\n", threads,
              static_cast<double>(done.load()) / 3.0);
}

}  // namespace

int main() {
  // `mkdtemp` writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/ranking-hostile-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string directory = pattern;
  int round = 0;
  auto fresh = [&] { return directory + "/board" + std::to_string(++round) + ".sqlite3"; };
  hashCeiling();
  fetchLatencyUnderHeldConnections(fresh());
  floodMemory(fresh());
  exitTime(fresh());
  throughput(fresh(), 16);
  // Each server is local to its scenario and has been killed and reaped by now, so none still
  // holds a database here.
  std::system(("rm -rf '" + directory + "'").c_str());
  return 0;
}

// Loopback throughput of ranking-server: fetches per second with their latency percentiles, and
// sends per second (each one an argon2id verification). The service runs in this process over a
// fresh SQLite file, seeded with the accounts first; the clients are keep-alive HTTP connections.
//
//   ranking_bench [--accounts N] [--clients N] [--fetch-seconds S] [--send-seconds S]
//                 [--hash-cost moderate|interactive|sensitive] [--hash-threads N]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MemoryAttemptLimiter.h"
#include "PasswordHasher.h"
#include "RankingHttpServer.h"
#include "RankingService.h"
#include "SqliteRankingStore.h"
#include "platform/net/FormCodec.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BenchSettings {
  unsigned accounts = 10'000;
  unsigned clients = 8;
  unsigned fetchSeconds = 5;
  unsigned sendSeconds = 10;
  ranking::PasswordHasher::Cost hashCost = ranking::PasswordHasher::Cost::MODERATE;
  unsigned hashThreads = ranking::PasswordHasher::DEFAULT_PARALLEL_HASHES;
};

constexpr const char* FORM = "application/x-www-form-urlencoded";
constexpr const char* PASSWORD = "bench-password";

std::string emailOf(unsigned account) { return "player" + std::to_string(account) + "@bench.example"; }

bool readUnsigned(const char* text, unsigned& value) {
  const std::string_view view(text);
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return error == std::errc{} && end == view.data() + view.size() && value > 0;
}

std::optional<BenchSettings> parse(int argc, char** argv) {
  BenchSettings settings;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return std::nullopt;
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    bool ok = true;
    if (option == "--accounts") ok = readUnsigned(value, settings.accounts);
    else if (option == "--clients") ok = readUnsigned(value, settings.clients);
    else if (option == "--fetch-seconds") ok = readUnsigned(value, settings.fetchSeconds);
    else if (option == "--send-seconds") ok = readUnsigned(value, settings.sendSeconds);
    else if (option == "--hash-threads") ok = readUnsigned(value, settings.hashThreads);
    else if (option == "--hash-cost") {
      const auto cost = ranking::PasswordHasher::costNamed(value);
      ok = cost.has_value();
      if (ok) settings.hashCost = *cost;
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  return settings;
}

// Latencies of one phase, gathered per client and merged at the end.
struct PhaseResult {
  std::vector<double> latenciesMs;
  std::size_t failures = 0;
  double seconds = 0;

  void report(const char* name) {
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto percentile = [this](double p) {
      if (latenciesMs.empty()) return 0.0;
      const auto index = static_cast<std::size_t>(p * static_cast<double>(latenciesMs.size() - 1));
      return latenciesMs[index];
    };
    std::printf("%-7s %8zu requests in %5.1f s: %9.1f /s   p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   failed %zu\n",
                name, latenciesMs.size(), seconds, static_cast<double>(latenciesMs.size()) / seconds,
                percentile(0.50), percentile(0.99), latenciesMs.empty() ? 0.0 : latenciesMs.back(), failures);
  }
};

// Runs `clients` keep-alive connections, each calling `body(connection, random)` until time is up.
template <typename Body>
PhaseResult runPhase(int port, unsigned clients, std::chrono::seconds length, Body body) {
  std::vector<PhaseResult> perClient(clients);
  const auto started = Clock::now();
  const auto deadline = started + length;
  {
    std::vector<std::jthread> threads;
    for (unsigned client = 0; client < clients; ++client) {
      threads.emplace_back([&, client] {
        httplib::Client connection("127.0.0.1", port);
        connection.set_keep_alive(true);
        connection.set_tcp_nodelay(true);  // as libcurl, the game's client, does by default
        connection.set_read_timeout(std::chrono::seconds(60));
        std::mt19937 random(client * 7919u + 17u);
        while (Clock::now() < deadline) {
          const auto before = Clock::now();
          const bool ok = body(connection, random);
          const std::chrono::duration<double, std::milli> took = Clock::now() - before;
          perClient[client].latenciesMs.push_back(took.count());
          if (!ok) ++perClient[client].failures;
        }
      });
    }
  }
  PhaseResult merged;
  merged.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  for (auto& result : perClient) {
    merged.latenciesMs.insert(merged.latenciesMs.end(), result.latenciesMs.begin(), result.latenciesMs.end());
    merged.failures += result.failures;
  }
  return merged;
}

bool replySucceeded(const httplib::Result& result) {
  if (!result || result->status != 200) return false;
  const auto fields = platform::FormCodec::decode(result->body);
  return fields && !fields->empty() && fields->front() == std::pair<std::string, std::string>{"success", "true"};
}

}  // namespace

int main(int argc, char** argv) {
  const auto settings = parse(argc, argv);
  if (!settings) {
    std::cerr << "usage: ranking_bench [--accounts N] [--clients N] [--fetch-seconds S] [--send-seconds S]"
                 " [--hash-cost moderate|interactive|sensitive] [--hash-threads N]\n";
    return 2;
  }
  std::string directory = (std::filesystem::temp_directory_path() / "ranking-bench-XXXXXX").string();
  if (!mkdtemp(directory.data())) return 1;
  const std::string databasePath = directory + "/ranking.sqlite3";

  int status = 0;
  {
    ranking::SqliteRankingStore store(databasePath);
    ranking::PasswordHasher hasher(settings->hashCost, settings->hashThreads);
    ranking::MemoryAttemptLimiter limiter;
    ranking::RankingService service(store, hasher, limiter);
    std::ofstream discarded("/dev/null");
    ranking::RequestLog log(discarded);  // formatted and written as in service, but not shown
    ranking::RankingHttpServer server(service, log);

    // Every seeded account shares one hash of the same cost as the server's, so a send's
    // verification costs what a real player's does.
    const auto seedStarted = Clock::now();
    const std::string hash = hasher.hash(PASSWORD);
    std::mt19937 random(42);
    std::uniform_int_distribution<unsigned> scores(0, 1'000'000);
    for (unsigned account = 0; account < settings->accounts; ++account) {
      store.saveScore({emailOf(account), "Player" + std::to_string(account), scores(random), account % 4, account % 5,
                       0, account % 5, "android"},
                      hash);
    }
    const double seedSeconds = std::chrono::duration<double>(Clock::now() - seedStarted).count();

    const int port = server.start("127.0.0.1", 0);
    std::printf("ranking_bench: %u accounts (seeded in %.1f s, one transaction each), %u keep-alive clients on "
                "127.0.0.1:%d, %u hash threads, hash cost %s, %u cores\n",
                settings->accounts, seedSeconds, settings->clients, port, settings->hashThreads,
                settings->hashCost == ranking::PasswordHasher::Cost::MODERATE       ? "moderate"
                : settings->hashCost == ranking::PasswordHasher::Cost::INTERACTIVE ? "interactive"
                                                                                    : "sensitive",
                std::thread::hardware_concurrency());

    // Each fetch is seen by a random account, nearly always outside the top ten, so the reply
    // carries eleven rows and the service counts the viewer's position.
    const auto fetch = [&](httplib::Client& connection, std::mt19937& generator) {
      const std::string email = emailOf(generator() % settings->accounts);
      return replySucceeded(connection.Post(
          "/ranking.php", platform::FormCodec::encode({{"type", "requestRanking"}, {"userId", email}}), FORM));
    };
    const auto send = [&](httplib::Client& connection, std::mt19937& generator) {
      const unsigned account = generator() % settings->accounts;
      const platform::FormFields fields{{"type", "sendRanking"},
                                        {"userId", emailOf(account)},
                                        {"userPass", PASSWORD},
                                        {"userNick", "Player" + std::to_string(account)},
                                        {"score", std::to_string(generator() % 1'000'000)},
                                        {"plataform", "android"},
                                        {"charName", std::to_string(account % 4)},
                                        {"charLvl", "2"},
                                        {"petName", "0"},
                                        {"petLvl", "1"}};
      return replySucceeded(connection.Post("/ranking.php", platform::FormCodec::encode(fields), FORM));
    };

    runPhase(port, settings->clients, std::chrono::seconds(1), fetch);  // warm caches and connections
    PhaseResult fetches = runPhase(port, settings->clients, std::chrono::seconds(settings->fetchSeconds), fetch);
    PhaseResult sends = runPhase(port, settings->clients, std::chrono::seconds(settings->sendSeconds), send);
    fetches.report("fetch");
    sends.report("send");
    server.stop();
    status = fetches.failures + sends.failures == 0 ? 0 : 1;
  }
  std::filesystem::remove_all(directory);
  return status;
}

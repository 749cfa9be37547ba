// Loopback throughput of ranking-server on each backend, with one instance and with several on
// one database: fetches and sends per second with their latency percentiles. Each send is an
// argon2id verification. The instances run in this process, each with its own connections,
// hashing slots and HTTP threads, as separate processes would; the clients are keep-alive HTTP
// connections spread over the instances in turn, as a load balancer would. Every backend's
// database is seeded once with the accounts, and all its runs share it.
//
//   ranking_bench [--accounts N] [--clients N] [--instances N,M,...] [--fetch-seconds S]
//                 [--send-seconds S] [--hash-cost moderate|interactive|sensitive]
//                 [--hash-threads N] [--postgres URI]
//
// The PostgreSQL runs need a server: --postgres, or QUIB_TEST_POSTGRES_URL as
// scripts/with-postgres sets it. A database of its own is made there and dropped afterwards.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PasswordHasher.h"
#include "PostgresConnection.h"
#include "PostgresConnectionPool.h"
#include "RankingBackend.h"
#include "RankingHttpServer.h"
#include "RankingService.h"
#include "protocol/FormCodec.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BenchSettings {
  unsigned accounts = 100'000;
  unsigned clients = 12;
  std::vector<unsigned> instanceCounts{1, 3};
  unsigned fetchSeconds = 5;
  unsigned sendSeconds = 10;
  ranking::PasswordHasher::Cost hashCost = ranking::PasswordHasher::Cost::MODERATE;
  unsigned hashThreads = ranking::PasswordHasher::defaultParallelHashes();
  std::string postgresUri;
};

constexpr const char* FORM = "application/x-www-form-urlencoded";
constexpr const char* PASSWORD = "bench-password";
constexpr unsigned SEED_THREADS = 8;

std::string emailOf(unsigned account) { return "player" + std::to_string(account) + "@bench.example"; }

bool readUnsigned(std::string_view text, unsigned& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

bool readList(std::string_view text, std::vector<unsigned>& values) {
  values.clear();
  std::istringstream in{std::string(text)};
  for (std::string part; std::getline(in, part, ',');) {
    unsigned value = 0;
    if (!readUnsigned(part, value)) return false;
    values.push_back(value);
  }
  return !values.empty();
}

const char* costName(ranking::PasswordHasher::Cost cost) {
  switch (cost) {
    case ranking::PasswordHasher::Cost::STANDARD:
      return "standard";
    case ranking::PasswordHasher::Cost::INTERACTIVE:
      return "interactive";
    case ranking::PasswordHasher::Cost::MODERATE:
      return "moderate";
    case ranking::PasswordHasher::Cost::SENSITIVE:
      break;
  }
  return "sensitive";
}

std::optional<BenchSettings> parse(int argc, char** argv) {
  BenchSettings settings;
  if (const char* uri = std::getenv("QUIB_TEST_POSTGRES_URL")) settings.postgresUri = uri;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return std::nullopt;
    const std::string option = argv[i];
    const std::string_view value = argv[i + 1];
    bool ok = true;
    if (option == "--accounts") ok = readUnsigned(value, settings.accounts);
    else if (option == "--clients") ok = readUnsigned(value, settings.clients);
    else if (option == "--instances") ok = readList(value, settings.instanceCounts);
    else if (option == "--fetch-seconds") ok = readUnsigned(value, settings.fetchSeconds);
    else if (option == "--send-seconds") ok = readUnsigned(value, settings.sendSeconds);
    else if (option == "--hash-threads") ok = readUnsigned(value, settings.hashThreads);
    else if (option == "--postgres") settings.postgresUri = value;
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

  double perSecond() const { return static_cast<double>(latenciesMs.size()) / seconds; }
  double percentile(double p) const {
    if (latenciesMs.empty()) return 0.0;
    return latenciesMs[static_cast<std::size_t>(p * static_cast<double>(latenciesMs.size() - 1))];
  }
};

// Runs `clients` keep-alive connections, client i on port i mod ports, each calling
// `body(connection, random)` until time is up.
template <typename Body>
PhaseResult runPhase(const std::vector<int>& ports, unsigned clients, std::chrono::seconds length, Body body) {
  std::vector<PhaseResult> perClient(clients);
  const auto started = Clock::now();
  const auto deadline = started + length;
  {
    std::vector<std::jthread> threads;
    for (unsigned client = 0; client < clients; ++client) {
      threads.emplace_back([&, client] {
        httplib::Client connection("127.0.0.1", ports[client % ports.size()]);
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
  std::sort(merged.latenciesMs.begin(), merged.latenciesMs.end());
  return merged;
}

bool replySucceeded(const httplib::Result& result) {
  if (!result || result->status != 200) return false;
  const auto fields = platform::FormCodec::decode(result->body);
  return fields && !fields->empty() && fields->front() == std::pair<std::string, std::string>{"success", "true"};
}

// One instance of the service: what a ranking-server process holds.
struct Instance {
  Instance(const std::string& location, const BenchSettings& settings)
      : backend(location), hasher(settings.hashCost, settings.hashThreads) {}

  ranking::RankingBackend backend;
  ranking::PasswordHasher hasher;
  ranking::RankingService service{backend.store(), hasher, backend.limiter()};
  std::unique_ptr<ranking::RankingHttpServer> server;
};

struct RunResult {
  std::string backend;
  unsigned instances = 0;
  PhaseResult fetches;
  PhaseResult sends;
};

// Every account through the store, one transaction each, from a few threads at once. All share
// one hash of the server's cost, so a send's verification costs what a real player's does.
double seed(ranking::RankingStore& store, const std::string& hash, unsigned accounts) {
  const auto started = Clock::now();
  std::vector<std::string> failures(SEED_THREADS);
  {
    std::vector<std::jthread> seeders;
    for (unsigned thread = 0; thread < SEED_THREADS; ++thread) {
      seeders.emplace_back([&, thread] {
        std::mt19937 random(42 + thread);
        std::uniform_int_distribution<unsigned> scores(0, 1'000'000);
        try {
          for (unsigned account = thread; account < accounts; account += SEED_THREADS) {
            store.saveScore({emailOf(account), "Player" + std::to_string(account), scores(random), account % 4, 0,
                             0, account % 5, "android"},
                            hash);
          }
        } catch (const std::exception& error) {
          failures[thread] = error.what();
        }
      });
    }
  }
  for (const auto& failure : failures) {
    if (!failure.empty()) throw std::runtime_error("seeding failed: " + failure);
  }
  return std::chrono::duration<double>(Clock::now() - started).count();
}

RunResult runInstances(const std::string& backendName, const std::string& location, unsigned count,
                       const BenchSettings& settings, ranking::RequestLog& log) {
  std::vector<std::unique_ptr<Instance>> instances;
  std::vector<int> ports;
  for (unsigned i = 0; i < count; ++i) {
    instances.push_back(std::make_unique<Instance>(location, settings));
    instances.back()->server = std::make_unique<ranking::RankingHttpServer>(instances.back()->service, log);
    ports.push_back(instances.back()->server->start("127.0.0.1", 0));
  }

  // Each fetch is seen by a random account, nearly always outside the top ten, so the reply
  // carries eleven rows and the service counts the viewer's position.
  const auto fetch = [&](httplib::Client& connection, std::mt19937& generator) {
    const std::string email = emailOf(static_cast<unsigned>(generator() % settings.accounts));
    return replySucceeded(connection.Post(
        "/ranking.php", platform::FormCodec::encode({{"type", "requestRanking"}, {"userId", email}}), FORM));
  };
  const auto send = [&](httplib::Client& connection, std::mt19937& generator) {
    const unsigned account = static_cast<unsigned>(generator() % settings.accounts);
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

  runPhase(ports, settings.clients, std::chrono::seconds(1), fetch);  // warm caches and connections
  RunResult result{backendName, count, {}, {}};
  result.fetches = runPhase(ports, settings.clients, std::chrono::seconds(settings.fetchSeconds), fetch);
  result.sends = runPhase(ports, settings.clients, std::chrono::seconds(settings.sendSeconds), send);
  for (auto& instance : instances) instance->server->stop();
  return result;
}

// A database of the bench's own on the PostgreSQL server, dropped afterwards.
class PostgresBenchDatabase {
 public:
  explicit PostgresBenchDatabase(std::string givenServerUri) : serverUri(std::move(givenServerUri)) {
    name = "ranking_bench_" + std::to_string(getpid());
    ranking::PostgresConnection(this->serverUri).execute(("CREATE DATABASE " + name).c_str());
  }
  ~PostgresBenchDatabase() {
    try {
      ranking::PostgresConnection(serverUri).execute(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
    } catch (const std::exception& error) {
      std::cerr << "ranking_bench: cannot drop " << name << ": " << error.what() << "\n";
    }
  }
  std::string uri() const { return ranking::PostgresConnectionPool::withDatabase(serverUri, name); }

 private:
  std::string serverUri;
  std::string name;
};

void report(const std::vector<RunResult>& results) {
  std::printf("\n%-10s %9s | %10s %9s %9s | %9s %9s %9s | %6s\n", "backend", "instances", "fetch/s", "p50 ms",
              "p99 ms", "send/s", "p50 ms", "p99 ms", "failed");
  for (const auto& result : results) {
    std::printf("%-10s %9u | %10.1f %9.2f %9.2f | %9.1f %9.1f %9.1f | %6zu\n", result.backend.c_str(),
                result.instances, result.fetches.perSecond(), result.fetches.percentile(0.50),
                result.fetches.percentile(0.99), result.sends.perSecond(), result.sends.percentile(0.50),
                result.sends.percentile(0.99), result.fetches.failures + result.sends.failures);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto settings = parse(argc, argv);
  if (!settings) {
    std::cerr << "usage: ranking_bench [--accounts N] [--clients N] [--instances N,M,...] [--fetch-seconds S]"
                 " [--send-seconds S] [--hash-cost moderate|interactive|sensitive] [--hash-threads N]"
                 " [--postgres URI]\n";
    return 2;
  }
  std::ofstream discarded("/dev/null");
  ranking::RequestLog log(discarded);  // formatted and written as in service, but not shown

  std::string directory = (std::filesystem::temp_directory_path() / "ranking-bench-XXXXXX").string();
  if (!mkdtemp(directory.data())) return 1;
  std::vector<RunResult> results;
  int status = 0;
  try {
    std::optional<PostgresBenchDatabase> postgres;
    std::vector<std::pair<std::string, std::string>> backends{{"sqlite", directory + "/ranking.sqlite3"}};
    if (!settings->postgresUri.empty()) {
      postgres.emplace(settings->postgresUri);
      backends.emplace_back("postgresql", postgres->uri());
    } else {
      std::cerr << "ranking_bench: no PostgreSQL server given (--postgres or QUIB_TEST_POSTGRES_URL); SQLite only\n";
    }
    std::printf("ranking_bench: %u accounts, %u keep-alive clients over the instances, %u hash threads per "
                "instance, hash cost %s, %u cores\n",
                settings->accounts, settings->clients, settings->hashThreads, costName(settings->hashCost),
                std::thread::hardware_concurrency());
    for (const auto& [name, location] : backends) {
      {
        ranking::RankingBackend seeding(location);
        ranking::PasswordHasher hasher(settings->hashCost, 1);
        const double seconds = seed(seeding.store(), hasher.hash(PASSWORD), settings->accounts);
        std::printf("%s: seeded in %.1f s (%.0f saves a second through the store, %u threads)\n", name.c_str(),
                    seconds, settings->accounts / seconds, SEED_THREADS);
        // What autovacuum does within a minute of the seeding anyway: without the visibility map
        // it builds, counting a viewer's position reads the table besides the index.
        if (ranking::RankingBackend::isPostgres(location)) {
          ranking::PostgresConnection(location).execute("VACUUM (ANALYZE) accounts");
        }
        std::fflush(stdout);
      }
      for (const unsigned count : settings->instanceCounts) {
        // One process serves an SQLite file: its index of the board lives in that process.
        if (count > 1 && !ranking::RankingBackend::isPostgres(location)) {
          std::printf("%s, %u instances: skipped (one instance per SQLite file)\n", name.c_str(), count);
          continue;
        }
        results.push_back(runInstances(name, location, count, *settings, log));
        std::printf("%s, %u instance(s): done\n", name.c_str(), count);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "ranking_bench: " << error.what() << "\n";
    status = 1;
  }
  report(results);
  for (const auto& result : results) {
    if (result.fetches.failures + result.sends.failures > 0) status = 1;
  }
  std::filesystem::remove_all(directory);
  return status;
}

// ranking-server: the game's leaderboard service.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "PasswordHasher.h"
#include "RankingBackend.h"
#include "RankingHttpServer.h"
#include "RankingService.h"
#include "RequestLog.h"
#include "ServerOptions.h"

namespace {

constexpr int EXIT_USAGE = 2;

// SIGINT and SIGTERM are taken synchronously by the main thread; every thread started after
// this inherits the blocked mask, so no handler ever runs in the middle of a request.
sigset_t blockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return stopSignals;
}

// Every connection is a descriptor; the soft limit is often far below what --conns allows.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int serve(const ranking::ServerOptions& options) {
  const sigset_t stopSignals = blockStopSignals();
  raiseDescriptorLimit();

  ranking::RankingBackend backend(options.database, ranking::AttemptLimiter::systemTime, options.attempts);
  ranking::PasswordHasher hasher(options.hashCost, options.parallelHashes, options.hashMemoryBudget);
  ranking::RankingService service(backend.store(), hasher, backend.limiter());
  ranking::RequestLog log(std::cerr);

  std::optional<ranking::RankingHttpServer::TlsFiles> tls;
  if (!options.tlsCertificate.empty()) {
    tls = ranking::RankingHttpServer::TlsFiles{options.tlsCertificate, options.tlsKey};
  }
  ranking::HttpLimits limits = options.http;
  if (limits.sendThreads == 0) limits.sendThreads = 2 * std::size_t{options.parallelHashes};
  ranking::RankingHttpServer server(service, log, tls, limits);

  const pthread_t mainThread = pthread_self();
  std::atomic<bool> endedOnItsOwn{false};
  const int port = server.start(options.host, options.port, [mainThread, &endedOnItsOwn] {
    endedOnItsOwn = true;
    pthread_kill(mainThread, SIGTERM);
  });
  const bool ipv6 = options.host.find(':') != std::string::npos;
  std::cerr << "ranking-server: listening on " << (tls ? "https" : "http") << "://"
            << (ipv6 ? "[" + options.host + "]" : options.host) << ':' << port << " with database "
            << backend.shownLocation() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  if (endedOnItsOwn) {
    std::cerr << "ranking-server: the listening socket failed; stopping" << std::endl;
  } else {
    std::cerr << "ranking-server: stopping on " << (received == SIGINT ? "SIGINT" : "SIGTERM") << std::endl;
  }
  // Sends still waiting for a hash are turned away busy; checks already running finish.
  server.stop([&hasher] { hasher.refuseWaiting(); });
  std::cerr << "ranking-server: stopped" << std::endl;
  return endedOnItsOwn ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = ranking::ServerOptions::parse(arguments);
  if (!parsed.options) {
    std::cerr << "ranking-server: " << parsed.error << std::endl;
    return EXIT_USAGE;
  }
  if (parsed.options->helpWanted) {
    std::cout << ranking::ServerOptions::usage();
    return 0;
  }
  try {
    return serve(*parsed.options);
  } catch (const std::exception& error) {
    std::cerr << "ranking-server: " << error.what() << std::endl;
    return 1;
  }
}

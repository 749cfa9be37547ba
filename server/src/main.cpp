// ranking-server: the game's leaderboard service.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "BoardCsv.h"
#include "InstanceLock.h"
#include "PasswordHasher.h"
#include "PostgresConnectionPool.h"
#include "RankingBackend.h"
#include "RankingHttpServer.h"
#include "RankingService.h"
#include "RequestLog.h"
#include "ServerOptions.h"

namespace {

// Status for a command line that cannot be used; failures once a command runs give 1, so a calling
// script can tell the two apart.
constexpr int EXIT_USAGE = 2;

// SIGINT and SIGTERM are taken synchronously by the main thread; every thread started after
// this inherits the blocked mask, so no handler ever runs in the middle of a request.
sigset_t blockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // serve hands this same set to sigwait, which needs its signals to be blocked before it waits.
  return stopSignals;
}

// The Redis password: REDIS_PASSWORD, or the first line of the file the options name. Never on
// the command line, where every user of the machine can read it.
std::string redisPassword(const ranking::ServerOptions& options) {
  // A password file wins over the environment: once it is named, REDIS_PASSWORD is not looked at,
  // even when the file is empty.
  if (!options.redisPasswordFile.empty()) {
    std::ifstream file(options.redisPasswordFile);
    if (!file) throw ranking::StoreError("cannot read --redis-password-file " + options.redisPasswordFile);
    std::string password;
    std::getline(file, password);
    // getline drops the '\n' but keeps the '\r' of a file with Windows line ends, so "abc\r\n"
    // arrives as "abc\r" and leaves as "abc".
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
  }
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  const char* fromEnvironment = std::getenv("REDIS_PASSWORD");
  return fromEnvironment ? fromEnvironment : "";
}

ranking::IndexSettings indexSettings(const ranking::ServerOptions& options) {
  ranking::IndexSettings settings;
  settings.redisUrl = options.redisUrl;
  // Looked up only when Redis is in use, so an unreadable password file does not stop a server
  // that never connects to it.
  if (!options.redisUrl.empty()) settings.redisPassword = redisPassword(options);
  settings.fallbackLimit = options.fallbackFetches;
  return settings;
}

// One process per SQLite file: a second would keep a board in memory that misses the first's saves.
std::unique_ptr<ranking::InstanceLock> lockedWhenSqlite(const std::string& database) {
  // Null means that no lock is needed. Otherwise the caller must keep the result for as long as
  // its backend lives.
  if (ranking::RankingBackend::isPostgres(database)) return nullptr;
  return std::make_unique<ranking::InstanceLock>(database);
}

// Progress and warnings go to standard error, because standard output may be carrying the CSV
// itself. Unlike importBoard, this takes no instance lock.
int exportBoard(const ranking::ServerOptions& options) {
  ranking::IndexSettings settings;
  settings.withIndex = false;
  ranking::RankingBackend backend(options.database, ranking::AttemptLimiter::systemTime, {}, settings);
  std::uint64_t rows = 0;
  if (options.exportFile.empty()) {
    std::cerr << "ranking-server: the export holds e-mail addresses and password hashes; keep it private"
              << std::endl;
    rows = ranking::BoardCsv::write(backend.database(), std::cout);
    if (!std::cout) throw ranking::StoreError("cannot write the export to standard output");
  } else {
    // Created private (0600) before the first byte is written, also over an existing file.
    const int descriptor =
        open(options.exportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The mode given to open counts only for a file it creates; fchmod narrows one that was
    // already there, which O_TRUNC has emptied by now.
    if (descriptor < 0 || fchmod(descriptor, 0600) != 0) {
      if (descriptor >= 0) close(descriptor);
      throw ranking::StoreError(options.exportFile + ": " + std::strerror(errno));
    }
    // The buffer owns the descriptor from here on and closes it on every way out, so nothing else
    // may close it.
    __gnu_cxx::stdio_filebuf<char> buffer(descriptor, std::ios::out);
    std::ostream out(&buffer);
    rows = ranking::BoardCsv::write(backend.database(), out);
    // close writes out what is still buffered, so a full disk may show up only here, as a null
    // result.
    if (!out || buffer.close() == nullptr) throw ranking::StoreError("cannot write " + options.exportFile);
  }
  std::cerr << "ranking-server: exported " << rows << " accounts" << std::endl;
  return 0;
}

// The lock is declared before the backend on purpose: locals end in reverse order, so the database
// is closed before the lock's descriptor is.
int importBoard(const ranking::ServerOptions& options) {
  // A server on the same SQLite file would not see the imported rows.
  const auto lock = lockedWhenSqlite(options.database);
  ranking::IndexSettings settings;
  settings.withIndex = false;
  ranking::RankingBackend backend(options.database, ranking::AttemptLimiter::systemTime, {}, settings);
  std::vector<ranking::AccountRow> rows;
  try {
    // The whole input is read and checked before importAccounts is called, so a refused row late
    // in the file still leaves the database untouched.
    rows = ranking::BoardCsv::read(std::cin);
  } catch (const ranking::BoardCsv::RefusedRow& refused) {
    std::cerr << "ranking-server: import refused, nothing imported: " << refused.what() << std::endl;
    return 1;
  }
  const std::uint64_t taken = backend.database().importAccounts(rows);
  std::cerr << "ranking-server: imported " << rows.size() << " rows; " << taken << " accounts added or replaced, "
            << rows.size() - taken << " kept as they were" << std::endl;
  return 0;
}

// Every connection is a descriptor; the soft limit is often far below what --conns allows.
void raiseDescriptorLimit() {
  rlimit limit{};
  // Best effort: when the limit cannot be read or raised, the server goes on with what it has.
  // With a soft limit of 1024 and a hard one of 4096, it ends up with 4096.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Runs the server until a stop signal arrives or its listening socket fails. The signals are
// blocked first, before anything here can start a thread, and the lock is taken before the backend
// opens the database.
int serve(const ranking::ServerOptions& options) {
  const sigset_t stopSignals = blockStopSignals();
  raiseDescriptorLimit();

  const auto lock = lockedWhenSqlite(options.database);
  ranking::RankingBackend backend(options.database, ranking::AttemptLimiter::systemTime, options.attempts,
                                  indexSettings(options));
  ranking::PasswordHasher hasher(options.hashCost, options.parallelHashes, options.hashMemoryBudget);
  ranking::RankingService service(backend.store(), hasher, backend.limiter());
  ranking::RequestLog log(std::cerr);

  std::optional<ranking::RankingHttpServer::TlsFiles> tls;
  if (!options.tlsCertificate.empty()) {
    tls = ranking::RankingHttpServer::TlsFiles{options.tlsCertificate, options.tlsKey};
  }
  ranking::HttpLimits limits = options.http;
  // Zero stands for "derive it": 4 parallel hashes give 8 send threads.
  if (limits.sendThreads == 0) limits.sendThreads = 2 * std::size_t{options.parallelHashes};
  ranking::RankingHttpServer server(service, log, tls, limits);
  std::optional<ranking::WebRoot> webRoot;
  if (!options.webRoot.empty()) {
    webRoot.emplace(options.webRoot);
    server.serveFiles(&*webRoot);
  }
  server.allowOrigin(options.allowOrigin);

  // Taken here because the callback below may run on another thread, where pthread_self would name
  // that one.
  const pthread_t mainThread = pthread_self();
  std::atomic<bool> endedOnItsOwn{false};
  const int port = server.start(options.host, options.port, [mainThread, &endedOnItsOwn] {
    // The flag is set before the signal is sent, so the main thread finds it set when it wakes.
    // SIGTERM is blocked, so one sent before sigwait is reached stays pending and is not lost.
    endedOnItsOwn = true;
    pthread_kill(mainThread, SIGTERM);
  });
  const bool ipv6 = options.host.find(':') != std::string::npos;
  std::cerr << "ranking-server: listening on " << (tls ? "https" : "http") << "://"
            << (ipv6 ? "[" + options.host + "]" : options.host) << ':' << port << " with database "
            << backend.shownLocation() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  // The callback's SIGTERM looks just like one from outside; only the flag tells them apart, and
  // it also turns the exit status into 1.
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
  // The views point into argv, which lasts as long as the process.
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
  // Checked ahead of the switch, so export and import are held to it as well as serve.
  if (ranking::RankingBackend::isPostgres(parsed.options->database) &&
      ranking::PostgresConnectionPool::carriesPassword(parsed.options->database)) {
    // Every user of the machine can read a command line.
    std::cerr << "ranking-server: --db takes no password in the URI; set PGPASSWORD or put it in ~/.pgpass "
                 "(or the file PGPASSFILE names)"
              << std::endl;
    return EXIT_USAGE;
  }
  try {
    switch (parsed.options->command) {
      case ranking::ServerOptions::Command::EXPORT:
        return exportBoard(*parsed.options);
      case ranking::ServerOptions::Command::IMPORT:
        return importBoard(*parsed.options);
      case ranking::ServerOptions::Command::SERVE:
        break;
    }
    // Called after the switch, so that every path through the try block returns a status.
    return serve(*parsed.options);
  } catch (const std::exception& error) {
    // By the time an exception is reported here, the command's locals are gone, so the database is
    // closed and the lock released.
    std::cerr << "ranking-server: " << error.what() << std::endl;
    return 1;
  }
}

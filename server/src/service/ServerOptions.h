#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AttemptLimiter.h"
#include "HttpLimits.h"
#include "PasswordHasher.h"

namespace ranking {

// The command line of ranking-server.
struct ServerOptions {
  // `ranking-server` serves; `ranking-server export|import` copies the board out or in.
  enum class Command { SERVE, EXPORT, IMPORT };

  static constexpr std::string_view DEFAULT_HOST = "127.0.0.1";
  static constexpr int DEFAULT_PORT = 8765;
  static constexpr std::string_view DEFAULT_DATABASE = "ranking.sqlite3";

  std::string host{DEFAULT_HOST};
  int port = DEFAULT_PORT;
  std::string database{DEFAULT_DATABASE};  // an SQLite file path or a postgresql:// URI
  std::string tlsCertificate;
  std::string tlsKey;
  std::string webRoot;       // a folder served for GET/HEAD beside the service; empty: none
  std::string allowOrigin;   // one origin allowed to call the service from its pages; empty: none
  PasswordHasher::Cost hashCost = PasswordHasher::Cost::STANDARD;
  unsigned parallelHashes = PasswordHasher::defaultParallelHashes();
  std::size_t hashMemoryBudget = PasswordHasher::DEFAULT_MEMORY_BUDGET;
  HttpLimits http;
  AttemptLimits attempts;
  bool helpWanted = false;
  Command command = Command::SERVE;
  std::string exportFile;  // export --out FILE; empty: standard output
  std::string redisUrl;    // scale mode: the shared rank index
  std::string redisPasswordFile;
  unsigned fallbackFetches = 4;  // fetches at once from PostgreSQL while Redis is unusable
  static constexpr unsigned MAX_FALLBACK_FETCHES = 1024;

  struct Parsed;
  static Parsed parse(const std::vector<std::string_view>& arguments);
  static std::string usage();

  // "HOST:PORT", "[IPv6]:PORT"; port 0 asks for any free port.
  // "http://host[:port]" or "https://host[:port]": an origin as a browser sends it, nothing more.
  static bool isOrigin(std::string_view text);
  static bool parseListen(std::string_view text, std::string& host, int& port);
};

struct ServerOptions::Parsed {
  std::optional<ServerOptions> options;
  std::string error;  // one line, set when options is empty
};

}  // namespace ranking
